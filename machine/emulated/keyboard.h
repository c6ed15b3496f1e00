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

  private:
    uint16_t keys_[kDepth] = {};
    size_t head_ = 0;
    size_t count_ = 0;
};

}  // namespace emulated
