// The keyboard BIOS buffer: (scan code << 8 | character) words, 15 deep, oldest first.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace emulated {

class Keyboard {
  public:
    static constexpr size_t kDepth = 15;

    // False, and the key is lost, when the buffer is full (the BIOS would beep).
    bool Push(uint16_t key);
    bool Available() const { return count_ != 0; }
    size_t Count() const { return count_; }
    bool Full() const { return count_ == kDepth; }
    // The oldest key without taking it (AH=01h); 0 when none.
    uint16_t Peek() const { return count_ ? keys_[head_] : 0; }
    // Takes the oldest key; 0 when none.
    uint16_t Take();
    void Clear() { head_ = count_ = 0; }

    // A buffered key as INT 16h functions 00h and 01h give it, which know only the keys of the
    // 84-key keyboard: false for a key that they discard (scan code above 84h, such as F11 and
    // F12), and the E0h that marks a grey key becomes 00h. The keypad's Enter and "/" come as
    // E0h in the scan code and get the main keys' scan codes.
    static bool Translate(uint16_t* key);

  private:
    uint16_t keys_[kDepth] = {};
    size_t head_ = 0;
    size_t count_ = 0;
};

}  // namespace emulated
