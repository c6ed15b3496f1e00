// Time on the emulated PC, counted in ticks of the VGA's 25.175 MHz dot clock.
//
// A frame of mode 3 is 800 dots by 449 lines (70.086 Hz). Time moves only when the program
// waits: a busy-wait on a port, a delay, a key wait. The clock then jumps to the tick the program
// waits for (VirtualClock) or sleeps until the real time reaches it (RealClock).
#pragma once

#include <stdint.h>
#include <chrono>
#include <functional>

namespace emulated {

constexpr uint64_t kTicksPerSecond = 25175000;
constexpr uint64_t kTicksPerLine = 800;
constexpr uint64_t kLinesPerFrame = 449;
constexpr uint64_t kTicksPerFrame = kTicksPerLine * kLinesPerFrame;  // 359200

// Microseconds to ticks, rounded up so that a wait never ends early.
constexpr uint64_t MicrosecondsToTicks(uint64_t microseconds) {
    return (microseconds * kTicksPerSecond + 999999) / 1000000;
}

// The BIOS timer tick: channel 0 of the 1,193,182 Hz timer divides by 65536, and each of its
// interrupts counts the BIOS's tick count up (about 18.2 a second), from 0 at the power-on.
constexpr uint64_t kTimerHertz = 1193182;
constexpr uint64_t kTimerDivisor = 65536;
// The BIOS's tick count at a tick of the clock, and the tick at which the count reaches count.
constexpr uint64_t TimerCountAt(uint64_t tick) {
    return uint64_t((unsigned __int128)tick * kTimerHertz / (kTimerDivisor * kTicksPerSecond));
}
constexpr uint64_t TimerCountStart(uint64_t count) {
    return uint64_t(((unsigned __int128)count * kTimerDivisor * kTicksPerSecond + kTimerHertz - 1) /
                    kTimerHertz);
}

class Clock {
  public:
    virtual ~Clock() = default;
    virtual uint64_t Now() const = 0;
    // Moves the clock to tick; a tick in the past leaves it where it is.
    virtual void WaitUntil(uint64_t tick) = 0;
};

// Jumps to the tick at once: runs are fast and exactly repeatable.
class VirtualClock : public Clock {
  public:
    uint64_t Now() const override { return now_; }
    void WaitUntil(uint64_t tick) override;

  private:
    uint64_t now_ = 0;
};

// Paces the emulated time by the real time: tick 0 is the moment of construction, and a wait
// returns once the real time has reached the tick. The emulated time is exactly the tick waited
// for, so a program sees every edge it waits for even when the host runs late.
class RealClock : public Clock {
  public:
    using TimePoint = std::chrono::steady_clock::time_point;
    // Called while waiting; returns once the real time has reached the deadline. The terminal
    // front end reads input and draws in it. The default one sleeps.
    using Waiter = std::function<void(TimePoint deadline)>;

    // How far a front end lets the emulated time run ahead of the real time, so that a
    // program's busy-waits wake the process only when there is something to be seen: up to
    // this, a wait returns at once.
    static constexpr std::chrono::milliseconds kMaxAhead{100};

    RealClock();
    uint64_t Now() const override { return now_; }
    void WaitUntil(uint64_t tick) override;
    void SetWaiter(Waiter waiter);
    // The real time that tick stands for.
    TimePoint RealTime(uint64_t tick) const;

  private:
    TimePoint origin_;
    uint64_t now_ = 0;
    Waiter waiter_;
};

}  // namespace emulated
