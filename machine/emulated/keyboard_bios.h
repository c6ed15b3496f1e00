// INT 16h on the emulated PC: functions 01h (key available) and 00h (read key) and the flush,
// over the BIOS buffer, which a host-side queue of keys feeds as the program drains it (the
// terminal decoder, a test's key script), so that nothing typed or pasted is lost.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <deque>

#include "machine/emulated/keyboard.h"
#include "machine/emulated/poll.h"

namespace emulated {

class Pc;

class KeyboardBios {
  public:
    // Time passes on pc's clock while the program waits for a key.
    explicit KeyboardBios(Pc& pc) : pc_(pc) {}

    Keyboard& buffer() { return buffer_; }

    // A key that arrives at the start of the frame; a full buffer holds it back until there is
    // room. Queued keys keep their order.
    void Queue(uint64_t frame, uint16_t code, bool ctrlBreak = false);
    size_t Queued() const { return queue_.size(); }
    // The tick at which the oldest queued key is due; UINT64_MAX when none is queued.
    uint64_t NextArrival() const { return queue_.empty() ? UINT64_MAX : queue_.front().tick; }
    // When the last queued key came into the buffer (0 before the first).
    uint64_t LastArrival() const { return lastArrival_; }
    // Moves the keys that are due from the queue into the buffer while it has room.
    void Deliver();

    // What the keyboard interrupt does on Ctrl+Break: it empties the buffer, calls INT 1Bh (which
    // sets the break flag when the program's handler is in) and stores 0000h.
    void PressCtrlBreak();

    // INT 16h functions 01h and 00h, with the keys translated as Keyboard::Translate says.
    bool KeyAvailable();
    uint16_t ReadKey();
    void Flush();

  private:
    struct QueuedKey {
        uint64_t tick;
        uint16_t code;
        bool ctrlBreak;
    };
    // Whether the oldest buffered key is one that function 00h gives; drops those it does not.
    bool TranslatedKeyWaiting();
    void WaitForNextFrame();

    Pc& pc_;
    Keyboard buffer_;
    std::deque<QueuedKey> queue_;
    uint64_t lastArrival_ = 0;
    Poll keyPoll_;
};

}  // namespace emulated
