#include "machine/emulated/keyboard_bios.h"

#include "machine/emulated/pc.h"

namespace emulated {

void KeyboardBios::Insert(const QueuedKey& key) {
    auto it = queue_.end();
    while (it != queue_.begin() && (it - 1)->tick > key.tick) --it;
    queue_.insert(it, key);
}

void KeyboardBios::Queue(uint64_t frame, uint16_t code, bool ctrlBreak) {
    Insert(QueuedKey{frame * kTicksPerFrame, code, ctrlBreak, false});
}

bool KeyboardBios::Type(uint16_t code) {
    if (typedQueued_ >= kTypeAhead) {
        pc_.bios().Teletype(7);
        return false;
    }
    Insert(QueuedKey{pc_.Now(), code, false, true});
    ++typedQueued_;
    Deliver();
    return true;
}

void KeyboardBios::Deliver() {
    while (!queue_.empty() && queue_.front().tick <= pc_.Now()) {
        QueuedKey key = queue_.front();
        if (key.ctrlBreak) {
            queue_.pop_front();
            PressCtrlBreak();
            lastArrival_ = pc_.Now();
            continue;
        }
        if (!buffer_.Push(key.code)) break;
        queue_.pop_front();
        if (key.typed) --typedQueued_;
        lastArrival_ = pc_.Now();
    }
}

void KeyboardBios::PressCtrlBreak() {
    buffer_.Clear();
    while (!queue_.empty() && queue_.front().tick <= pc_.Now() && !queue_.front().ctrlBreak) {
        if (queue_.front().typed) --typedQueued_;
        queue_.pop_front();
    }
    pc_.SetBiosBreakFlag();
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
    if (TranslatedKeyWaiting() || (source_ && source_->InputWaiting())) {
        keyPoll_.Reset();
        pc_.NoteWait(Waiting::kNone);
        return true;
    }
    pc_.NoteWait(Waiting::kKeyPoll);
    // A third empty poll at the same time is a busy-wait on the keyboard: move to the next
    // frame, where the next key can come, and look again there.
    bool busyWait = keyPoll_.Repeated(pc_.Now());
    if (busyWait) WaitForNextFrame();
    keyPoll_.Note(pc_.Now());
    return busyWait && (TranslatedKeyWaiting() || (source_ && source_->InputWaiting()));
}

uint16_t KeyboardBios::ReadKey() {
    for (;;) {
        if (!TranslatedKeyWaiting() && source_) source_->TakeInput();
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
