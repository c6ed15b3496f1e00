// The run of an emulated PC on the real clock, as a front end that draws frames (the window, the
// web page) paces it: the emulated time runs ahead of the real time by up to
// RealClock::kMaxAhead; a frame that shows a change is drawn at the real time of its retrace; in
// a long wait and after the program's end only a blink changes the screen, and the front end
// sleeps until the frame that shows it, its sleeps ended early by its own events.
//
// A front end derives from it and gives it how a frame is drawn and how it waits for its events.
#pragma once

#include <stdint.h>

#include "host/common/real_clock_frames.h"
#include "host/common/screen_look.h"
#include "machine/emulated/pc.h"

namespace host {

class RealClockRun {
  public:
    using TimePoint = RealTimePoint;

    RealClockRun(const RealClockRun&) = delete;
    RealClockRun& operator=(const RealClockRun&) = delete;

    // The frame listener on the virtual clock: draws what changed since the frame shown.
    void Present(uint64_t frame);
    // The frame listener on the real clock: a frame that shows something new is drawn at the
    // real time of its retrace, which clock gives.
    void PresentOnTime(const emulated::RealClock& clock, uint64_t frame);

    // The real clock's waiter: lets the emulated time run ahead; once the deadline is more than
    // RealClock::kMaxAhead away, takes the front end's events until it and draws the frames
    // that change meanwhile (a blink). clock paces the frames.
    void WaitUntil(const emulated::RealClock& clock, TimePoint deadline);

    // At the program's end: the real time catches up with the emulated time, which ran ahead,
    // and the screen the program left is drawn.
    void CatchUp(const emulated::RealClock& clock);

  protected:
    explicit RealClockRun(emulated::Pc& pc) : pc_(pc) {}
    virtual ~RealClockRun() = default;

    // Draws the frame from its inputs that changed (bits of FrameChange) since the frame shown;
    // none is shown before the first.
    virtual void Draw(uint64_t frame, unsigned changed) = 0;
    // Waits until the time or the front end's next event, whichever comes first, and takes the
    // events that came; takes those that came already, without a wait, once the time is past.
    virtual void WaitForEvents(TimePoint until) = 0;

    // Sleeps until the time, taking the front end's events as they come.
    void SleepUntil(TimePoint until);
    // After the program's end: shows the screen it left, its frames paced by clock (the cursor
    // blinks on), until the events set over. The events end the sleep until the next blink as
    // they come, or, eachFrame, are taken at each frame's retrace, a burst of them together.
    void HoldUntil(const emulated::RealClock& clock, const bool& over, bool eachFrame = false);

    // Whether a frame has been drawn.
    bool Drawn() const { return drawn_; }

    emulated::Pc& pc_;

  private:
    // The real time at which the screen next changes by a blink, or until when none blinks.
    TimePoint NextBlink(const emulated::RealClock& clock, TimePoint until) const;

    FrameInputs inputs_ = {};  // what the frame shown was drawn from
    uint64_t presented_ = 0;   // the last frame presented
    bool drawn_ = false;
};

}  // namespace host
