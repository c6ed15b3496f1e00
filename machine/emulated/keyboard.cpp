#include "machine/emulated/keyboard.h"

namespace emulated {

bool Keyboard::Push(uint16_t key) {
    if (Full()) return false;
    keys_[(head_ + count_) % kDepth] = key;
    ++count_;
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
