// A key as the keyboard BIOS takes it: the word that INT 16h hands out, or Ctrl+Break.
#pragma once

#include <stdint.h>

#include <vector>

namespace emulated {
class KeyboardBios;
}

namespace host {

struct KeyEvent {
    bool ctrlBreak;  // Ctrl+\ or Ctrl+Pause: the Ctrl+Break key, which puts no word in the buffer
    uint16_t word;   // scan code in the high byte, character in the low (0 for an extended key)
};

// Hands the keys to the emulated keyboard in their order: Ctrl+Break pressed, each other key
// typed behind those that wait, so that keys typed faster than the program reads them are kept.
void DeliverKeys(const std::vector<KeyEvent>& keys, emulated::KeyboardBios& keyboard);

}  // namespace host
