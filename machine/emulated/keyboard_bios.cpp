#include "machine/emulated/keyboard_bios.h"

#include "machine/emulated/pc.h"

namespace emulated {

void KeyboardBios::Queue(uint64_t frame, uint16_t code, bool ctrlBreak) {
    QueuedKey key{frame * kTicksPerFrame, code, ctrlBreak};
    auto it = queue_.end();
    while (it != queue_.begin() && (it - 1)->tick > key.tick) --it;
    queue_.insert(it, key);
}

void KeyboardBios::Deliver() {
    while (!queue_.empty() && queue_.front().tick <= pc_.Now()) {
        QueuedKey key = queue_.front();
        if (key.ctrlBreak) {
            PressCtrlBreak();
        } else if (!buffer_.Push(key.code)) {
            break;
        }
        queue_.pop_front();
        lastArrival_ = pc_.Now();
    }
}

void KeyboardBios::PressCtrlBreak() {
    buffer_.Clear();
    pc_.BreakInterrupt();
    buffer_.Push(0x0000);
}

bool KeyboardBios::TranslatedKeyWaiting() {
    for (;;) {
        Deliver();
        if (!buffer_.Available()) return false;
        uint16_t key = buffer_.Peek();
        if (Keyboard::Translate(&key)) return true;
        buffer_.Take();  // a key that functions 00h and 01h drop
    }
}

void KeyboardBios::WaitForNextFrame() {
    pc_.AdvanceTo((pc_.Now() / kTicksPerFrame + 1) * kTicksPerFrame);
}

bool KeyboardBios::KeyAvailable() {
    if (TranslatedKeyWaiting()) {
        keyPoll_.Reset();
        pc_.NoteWait(Waiting::kNone);
        return true;
    }
    pc_.NoteWait(Waiting::kKeyPoll);
    // A third empty poll at the same time is a busy-wait on the keyboard: move to the next
    // frame, where the next key can come.
    if (keyPoll_.Repeated(pc_.Now())) WaitForNextFrame();
    keyPoll_.Note(pc_.Now());
    return TranslatedKeyWaiting();
}

uint16_t KeyboardBios::ReadKey() {
    for (;;) {
        if (TranslatedKeyWaiting()) {
            uint16_t key = buffer_.Take();
            Keyboard::Translate(&key);
            Deliver();
            pc_.NoteWait(Waiting::kNone);
            keyPoll_.Reset();
            return key;
        }
        pc_.NoteWait(Waiting::kKeyRead);
        WaitForNextFrame();
    }
}

void KeyboardBios::Flush() {
    buffer_.Clear();
    // Keys that a full buffer held back come in now, as if typed after the flush.
    Deliver();
}

}  // namespace emulated
