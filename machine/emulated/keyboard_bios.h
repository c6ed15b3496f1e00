// INT 16h on the emulated PC: functions 01h (key available) and 00h (read key) and the flush,
// over the BIOS buffer, which a host-side queue of keys feeds as the program drains it (a test's
// key script, the keys that a front end has read), so that nothing typed or pasted is lost.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <deque>

#include "machine/emulated/keyboard.h"
#include "machine/emulated/poll.h"

namespace emulated {

class Pc;

// Input that waits outside the PC, not yet read: a terminal's. Function 01h sees that it waits
// without taking it, so a program that only asks leaves it where it is; function 00h takes it.
class KeySource {
  public:
    virtual ~KeySource() = default;
    // Whether input waits, without reading it.
    virtual bool InputWaiting() = 0;
    // Reads the input that waits and hands its keys to KeyboardBios::Type.
    virtual void TakeInput() = 0;
};

class KeyboardBios {
  public:
    // Keys typed ahead that the queue holds for the buffer. One more is dropped and the bell
    // sounds, as the BIOS beeps at a full buffer.
    static constexpr size_t kTypeAhead = 4096;

    // Time passes on pc's clock while the program waits for a key.
    explicit KeyboardBios(Pc& pc) : pc_(pc) {}

    Keyboard& buffer() { return buffer_; }
    void SetSource(KeySource* source) { source_ = source; }

    // A key of a script that arrives at the start of the frame; a full buffer holds it back
    // until there is room. Queued keys keep their order. A script is a schedule: all of its keys
    // are kept, however many.
    void Queue(uint64_t frame, uint16_t code, bool ctrlBreak = false);
    // A key typed now, queued behind those that wait; false, with the bell, when kTypeAhead
    // typed keys wait already.
    bool Type(uint16_t code);
    size_t Queued() const { return queue_.size(); }
    // The tick at which the oldest queued key is due; UINT64_MAX when none is queued.
    uint64_t NextArrival() const { return queue_.empty() ? UINT64_MAX : queue_.front().tick; }
    // When the last queued key came into the buffer (0 before the first).
    uint64_t LastArrival() const { return lastArrival_; }
    // Moves the keys that are due from the queue into the buffer while it has room.
    void Deliver();

    // What the keyboard interrupt does on Ctrl+Break: it empties the buffer, and with it the keys
    // typed before that the queue still held back, sets the BIOS's break flag, calls INT 1Bh
    // (the program's handler, when it is in, notes the break) and stores 0000h.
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
        bool typed;
    };
    // Behind the keys due before it or with it.
    void Insert(const QueuedKey& key);
    // Whether the oldest buffered key is one that function 00h gives; drops those it does not.
    bool TranslatedKeyWaiting();
    void WaitForNextFrame();

    Pc& pc_;
    Keyboard buffer_;
    KeySource* source_ = nullptr;
    std::deque<QueuedKey> queue_;
    size_t typedQueued_ = 0;
    uint64_t lastArrival_ = 0;
    Poll keyPoll_;
};

}  // namespace emulated
