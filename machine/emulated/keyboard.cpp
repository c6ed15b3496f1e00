/*
 * A ring of kDepth slots in which head_ marks the oldest key and the write slot follows from head_
 * plus count_, so no separate tail can disagree with them.
 */
#include "machine/emulated/keyboard.h"

namespace emulated {

bool Keyboard::Push(uint16_t key) {
    if (Full()) return false;
    // With head_ 13 and count_ 4, the key lands in slot 17 % 15 = 2.
    keys_[(head_ + count_) % kDepth] = key;
    ++count_;
    return true;
}

bool Keyboard::Translate(uint16_t* key) {
    uint8_t scan = uint8_t(*key >> 8);
    uint8_t character = uint8_t(*key);
    if (scan == 0xE0) {
        *key = uint16_t((character == '/' ? 0x35 : 0x1C) << 8 | character);
        return true;
    }
    if (scan > 0x84 || (scan != 0 && character == 0xF0)) return false;
    if (scan != 0 && character == 0xE0) *key = uint16_t(scan << 8);
    return true;
}

uint16_t Keyboard::Take() {
    if (count_ == 0) return 0;
    uint16_t key = keys_[head_];
    head_ = (head_ + 1) % kDepth;
    --count_;
    return key;
}

}  // namespace emulated
