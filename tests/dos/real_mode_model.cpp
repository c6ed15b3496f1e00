/*
 * Interprets a small subset of real-mode instructions over a single 64 KB array, which stands for
 * the one segment of a .COM. RunCom builds a Machine for each call, and its Run repeats Step until
 * the program ends through INT 21h, the limit is reached or an instruction is not modelled. FLAGS
 * pass through Settle at the start and at each POPF, which is where the processors differ. Output
 * and exit code go straight into the Outcome, while the flags and the list of writes are copied
 * there at the end.
 */
#include "tests/dos/real_mode_model.h"

namespace real_mode {

namespace {

const uint16_t kCarry = 0x0001, kParity = 0x0004, kZero = 0x0040, kSign = 0x0080,
               kOverflow = 0x0800, kDirection = 0x0400;
// From the starting SP of 0xFFFE, 127 words fit above this line; a deeper push is recorded like
// any other write.
const uint16_t kStackFloor = 0xFF00;  // writes from here up are the stack's

// What a write to FLAGS leaves there. Bit 1 always reads 1, bits 3 and 5 always 0. An 8086
// holds bits 12 to 15 at 1; a 286 in real mode holds them at 0; a 386 keeps IOPL and NT (bits
// 12 to 14) as written and holds bit 15 at 0.
uint16_t Settle(Processor processor, uint16_t value) {
    // For 0xFFFF written, the 8086 keeps 0xFFD7, the 286 0x0FD7 and the 386 0x7FD7.
    switch (processor) {
    case Processor::k8086: return (value & 0x0FD5) | 0xF002;
    case Processor::k286: return (value & 0x0FD5) | 0x0002;
    case Processor::k386: return (value & 0x7FD5) | 0x0002;
    }
    return value;
}

class Machine {
  public:
    Machine(const std::vector<uint8_t>& image, Processor processor, uint16_t flags)
        : memory_(0x10000), processor_(processor), flags_(Settle(processor, flags)) {
        // Fills memory directly, not through Write, so loading does not count among the program's
        // writes. An image over 0xFF00 bytes is cut at the segment's end.
        for (size_t i = 0; i < image.size() && 0x100 + i < memory_.size(); ++i) {
            memory_[0x100 + i] = image[i];
        }
        words_[kSp] = 0xFFFE;
    }

    // The limit counts completed instructions, including the one that ends the program but not one
    // that is refused. Reaching it leaves ended false and the stop fields untouched.
    Outcome Run(unsigned limit) {
        Outcome outcome;
        while (outcome.instructions < limit && !outcome.ended) {
            uint16_t at = ip_;
            if (!Step(outcome)) {
                outcome.stoppedAt = at;
                outcome.stoppedOn = memory_[at];
                break;
            }
            ++outcome.instructions;
        }
        outcome.flags = flags_;
        outcome.writes = writes_;
        return outcome;
    }

  private:
    // In the order of the processor's register numbers, so that opcode and ModRM bits index words_
    // directly: 0x53 pushes register 3, BX.
    enum { kAx, kCx, kDx, kBx, kSp, kBp, kSi, kDi };

    uint8_t Fetch() { return memory_[ip_++]; }
    // The low byte is fetched in its own statement because C++ does not fix the order of two calls
    // within one expression.
    uint16_t FetchWord() {
        uint16_t low = Fetch();
        return uint16_t(low | Fetch() << 8);
    }
    void Write(uint16_t offset, uint8_t value) {
        if (offset < kStackFloor) writes_.push_back(offset);
        memory_[offset] = value;
    }
    void Push(uint16_t value) {
        words_[kSp] = uint16_t(words_[kSp] - 2);
        Write(words_[kSp], uint8_t(value));
        Write(uint16_t(words_[kSp] + 1), uint8_t(value >> 8));
    }
    // SP moves before the caller stores the result, so a POP into SP ends with the popped value.
    uint16_t Pop() {
        uint16_t sp = words_[kSp];
        words_[kSp] = uint16_t(sp + 2);
        return uint16_t(memory_[sp] | memory_[uint16_t(sp + 1)] << 8);
    }
    // The byte registers: AL, CL, DL, BL, AH, CH, DH, BH.
    uint8_t Byte(int r) const { return r < 4 ? uint8_t(words_[r]) : uint8_t(words_[r - 4] >> 8); }
    // Registers 4 to 7 are the high halves of words 0 to 3: setting AH (4) to 0x12 turns AX 0x3456
    // into 0x1256.
    void SetByte(int r, uint8_t value) {
        uint16_t& word = words_[r & 3];
        word = r < 4 ? uint16_t((word & 0xFF00) | value) : uint16_t((word & 0x00FF) | value << 8);
    }
    // Parity is set for an even count of one bits, so a zero result sets both parity and zero.
    // Bits outside the five cleared here keep their values.
    void SetResultFlags(uint8_t result, bool carry, bool overflow) {
        int ones = 0;
        for (int bit = 0; bit < 8; ++bit) ones += result >> bit & 1;
        flags_ &= uint16_t(~(kCarry | kParity | kZero | kSign | kOverflow));
        if (carry) flags_ |= kCarry;
        if (ones % 2 == 0) flags_ |= kParity;
        if (result == 0) flags_ |= kZero;
        if (result & 0x80) flags_ |= kSign;
        if (overflow) flags_ |= kOverflow;
    }
    // The displacement is fetched even when the jump is not taken, to move past it. It counts from
    // the next instruction: 0xFE (-2) jumps back to the jump itself.
    void Jump(bool taken) {
        int8_t displacement = int8_t(Fetch());
        if (taken) ip_ = uint16_t(ip_ + displacement);
    }

    // Runs one instruction; false, with nothing run, for one the model does not know.
    bool Step(Outcome& outcome) {
        uint16_t start = ip_;
        uint8_t opcode = Fetch();
        if (opcode >= 0x50 && opcode <= 0x57) {
            Push(words_[opcode - 0x50]);
        } else if (opcode >= 0x58 && opcode <= 0x5F) {
            words_[opcode - 0x58] = Pop();
        } else if (opcode >= 0xB0 && opcode <= 0xB7) {
            SetByte(opcode - 0xB0, Fetch());
        } else if (opcode >= 0xB8 && opcode <= 0xBF) {
            words_[opcode - 0xB8] = FetchWord();
        } else if (opcode == 0x9C) {
            Push(flags_);
        } else if (opcode == 0x9D) {
            flags_ = Settle(processor_, Pop());
        } else if (opcode == 0xFC) {
            flags_ &= uint16_t(~kDirection);
        } else if (opcode == 0x74 || opcode == 0x75) {
            // One comparison serves both opcodes: 0x74 jumps when zero is set, 0x75 when it is
            // clear.
            Jump(((flags_ & kZero) != 0) == (opcode == 0x74));
        } else if (opcode == 0x89 && (memory_[ip_] & 0xC0) == 0xC0) {
            // Only register-to-register forms get here. The low three bits are the destination and
            // the middle three the source: 0xE5 copies SP to BP.
            uint8_t modrm = Fetch();
            words_[modrm & 7] = words_[modrm >> 3 & 7];
        } else if (opcode == 0x80 && (memory_[ip_] & 0xC0) == 0xC0) {
            uint8_t modrm = Fetch();
            int r = modrm & 7;
            uint8_t value = Byte(r), operand = Fetch();
            switch (modrm >> 3 & 7) {
            case 1:
                SetByte(r, value | operand);
                SetResultFlags(value | operand, false, false);
                break;
            case 4:
                SetByte(r, value & operand);
                SetResultFlags(value & operand, false, false);
                break;
            // A compare sets flags and leaves the register alone. For 0x80 against 0x01 the result
            // is 0x7F: no borrow, but signed overflow, since the operands' signs differ and the
            // result's sign is not the first one's.
            case 7: {
                uint8_t result = uint8_t(value - operand);
                bool overflow = ((value ^ operand) & (value ^ result) & 0x80) != 0;
                SetResultFlags(result, operand > value, overflow);
                break;
            }
            // The ModRM byte and the operand are already consumed, so IP goes back to the opcode.
            default: ip_ = start; return false;
            }
        } else if (opcode == 0xCD && memory_[ip_] == 0x21) {
            Fetch();
            if (!Dos(outcome)) {
                ip_ = start;
                return false;
            }
        } else {
            ip_ = start;
            return false;
        }
        return true;
    }

    bool Dos(Outcome& outcome) {
        uint8_t function = Byte(4);
        if (function == 0x09) {
            // The cap counts the whole run's output and also ends the walk when no '$' exists, as
            // the offset wraps round the segment. Text gathered before the refusal stays in the
            // output.
            for (uint16_t at = words_[kDx]; memory_[at] != '$'; at = uint16_t(at + 1)) {
                outcome.output += char(memory_[at]);
                if (outcome.output.size() > 1000) return false;
            }
            return true;
        }
        if (function == 0x4C) {
            outcome.ended = true;
            outcome.exitCode = Byte(0);
            return true;
        }
        return false;
    }

    std::vector<uint8_t> memory_;
    Processor processor_;
    uint16_t flags_;
    uint16_t words_[8] = {};
    uint16_t ip_ = 0x100;
    // Offsets below kStackFloor in the order written, one entry per byte, repeats included.
    std::vector<uint16_t> writes_;
};

}  // namespace

Outcome RunCom(const std::vector<uint8_t>& image, Processor processor, uint16_t flags,
               unsigned limit) {
    return Machine(image, processor, flags).Run(limit);
}

}  // namespace real_mode
