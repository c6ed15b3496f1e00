// A small model of an x86 processor in real mode running the start of a .COM file: the 8086
// instructions that the processor check at the start uses, with the FLAGS register as an 8086,
// a 286 and a 386 each keep it, and DOS's INT 21h functions 09h (write a $-ended text) and 4Ch
// (end the program). An instruction the model does not know stops it, with its address: on an
// 8086 or a 286 that is where the program would have run code it cannot run.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

namespace real_mode {

enum class Processor { k8086, k286, k386 };

struct Outcome {
    bool ended = false;         // by INT 21h AH=4Ch
    uint8_t exitCode = 0;       // AL of that call
    std::string output;         // what AH=09h wrote
    uint16_t stoppedAt = 0;     // when not ended: the offset of the unknown instruction
    uint8_t stoppedOn = 0;      // its first byte
    uint16_t flags = 0;         // FLAGS at the end or the stop
    unsigned instructions = 0;  // instructions run
    // Offsets outside the stack that the program wrote to.
    std::vector<uint16_t> writes;
};

// Loads the image at offset 100h of a 64 KB segment, with SP at FFFEh and the given FLAGS (as
// the processor holds them), and runs it until it ends, meets an instruction the model does not
// know, or has run limit instructions.
Outcome RunCom(const std::vector<uint8_t>& image, Processor processor, uint16_t flags,
               unsigned limit = 1000);

}  // namespace real_mode
