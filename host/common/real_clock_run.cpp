#include "host/common/real_clock_run.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace host {

using Clock = std::chrono::steady_clock;

void RealClockRun::Present(uint64_t frame) {
    // The PC's clock may lag the real time that this front end has drawn a frame by: its
    // frame listener then names a frame already drawn, whose blink phase stays.
    if (frame > presented_) presented_ = frame;
    frame = presented_;
    const unsigned changed = TakeFrameInputs(pc_.vga(), frame, &inputs_);
    if (drawn_ && changed == 0) return;
    Draw(frame, changed);
    drawn_ = true;
}

void RealClockRun::PresentOnTime(const emulated::RealClock& clock, uint64_t frame) {
    if (frame <= presented_) return;  // drawn already, while the PC's clock lagged
    const unsigned changed = TakeFrameInputs(pc_.vga(), frame, &inputs_);
    presented_ = frame;
    if (drawn_ && changed == 0) return;
    SleepUntil(RetraceTime(clock, frame));
    Draw(frame, changed);
    drawn_ = true;
}

RealClockRun::TimePoint RealClockRun::NextBlink(const emulated::RealClock& clock,
                                                TimePoint until) const {
    const uint64_t blink =
        NextBlinkChange(presented_, pc_.vga().CursorVisible(), AnyBlinking(pc_.vga().TextMemory()));
    return blink != 0 ? std::min(until, RetraceTime(clock, blink)) : until;
}

void RealClockRun::WaitUntil(const emulated::RealClock& clock, TimePoint deadline) {
    if (WithinRunAhead(deadline, Clock::now())) return;
    // A long wait (a delay, a key wait): while the PC waits, only a blink changes the screen,
    // which is drawn at the start of its frame's retrace.
    for (;;) {
        const TimePoint now = Clock::now();
        if (uint64_t frame = DueFrame(clock, presented_, now); frame != presented_) {
            Present(frame);
            continue;
        }
        if (now >= deadline) return;
        SleepUntil(NextBlink(clock, deadline));
    }
}

void RealClockRun::CatchUp(const emulated::RealClock& clock) {
    SleepUntil(clock.RealTime(pc_.Now()));
    Present(pc_.Frame());
}

void RealClockRun::SleepUntil(TimePoint until) {
    for (TimePoint now = Clock::now(); now < until; now = Clock::now()) WaitForEvents(until);
}

void RealClockRun::HoldUntil(const emulated::RealClock& clock, const bool& over, bool eachFrame) {
    while (!over) {
        const TimePoint now = Clock::now();
        if (uint64_t frame = DueFrame(clock, presented_, now); frame != presented_) {
            Present(frame);
            continue;
        }
        if (eachFrame) {
            std::this_thread::sleep_until(RetraceTime(clock, presented_ + 1));
            WaitForEvents(Clock::now());
        } else {
            // Only a blink changes the screen now; an event ends the wait.
            WaitForEvents(NextBlink(clock, now + std::chrono::hours(1)));
        }
    }
}

}  // namespace host
