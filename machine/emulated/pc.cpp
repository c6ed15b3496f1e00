/*
 * Runs one program at a time against a clock that moves on when the program waits. Delays and
 * repeated status polls go through AdvanceTo, which steps from one due event or key to the next,
 * refreshes now_ and then presents at most one frame.
 */
#include "machine/emulated/pc.h"

#include "machine/vga_ports.h"

namespace emulated {

Pc::Pc(std::unique_ptr<Clock> clock, std::string directory)
    : clock_(std::move(clock)), now_(clock_->Now()), files_(std::move(directory), bios_) {
    bios_.SetVideoMode(3);
}

Pc::~Pc() {
    if (installed_ == this) installed_ = nullptr;
}

int Pc::Run(const std::function<void()>& entry) {
    // Its destructor puts the earlier PC back even when an exception passes through Run, so runs
    // can nest.
    struct Installation {
        Pc* previous = installed_;
        ~Installation() { installed_ = previous; }
    } installation;
    ZeroProgramData();
    installed_ = this;
    int code = 0;
    try {
        entry();
        // Reached on a normal return only; after Exit or an abort, vectors_.End() below deals with
        // the vectors and interruptRestores_ stays unchanged.
        RestoreInterrupts();
    } catch (const ProgramExit& exit) {
        code = exit.code;
    } catch (const DosAbort&) {}
    files_.CloseEveryFile();
    vectors_.End();
    return code;
}

void Pc::At(uint64_t tick, std::function<void()> probe) { events_.emplace(tick, std::move(probe)); }

void Pc::SetFrameListener(std::function<void(uint64_t frame)> listener) {
    frameListener_ = std::move(listener);
}

void Pc::SetWaitHook(std::function<void(Waiting, uint64_t)> hook) { waitHook_ = std::move(hook); }

void Pc::RunDueEvents() {
    while (!events_.empty() && events_.begin()->first <= Now()) {
        // Moved out and erased before the call, so a probe that adds events or advances the clock
        // cannot run twice.
        std::function<void()> probe = std::move(events_.begin()->second);
        events_.erase(events_.begin());
        probe();
    }
}

void Pc::PresentFrame() {
    uint64_t now = Now();
    // Counts the retraces started so far: 0 before kRetraceStart, 1 from that tick, 2 one frame
    // later.
    uint64_t passed = now < VgaAdapter::kRetraceStart
                          ? 0
                          : (now - VgaAdapter::kRetraceStart) / kTicksPerFrame + 1;
    if (passed <= retracesPresented_) return;
    retracesPresented_ = passed;
    if (frameListener_) frameListener_(passed - 1);
}

void Pc::AdvanceTo(uint64_t tick) {
    if (waitHook_) waitHook_(Waiting::kClock, tick);
    for (;;) {
        RunDueEvents();
        keyboard_.Deliver();
        uint64_t now = Now();
        if (now >= tick) break;
        uint64_t step = tick;
        if (!events_.empty() && events_.begin()->first < step) step = events_.begin()->first;
        uint64_t key = keyboard_.NextArrival();
        // A key held back by a full buffer stays in front with a past tick; stepping to it would
        // keep the loop from ever reaching tick.
        if (key > now && key < step) step = key;
        clock_->WaitUntil(step);
        now_ = clock_->Now();
    }
    PresentFrame();
}

uint8_t Pc::PollInputStatus() {
    // A third read at the same time is a busy-wait on the status: move to its next change.
    if (statusPoll_.Repeated(now_)) AdvanceTo(VgaAdapter::NextRetraceEdge(now_));
    // Noted with the tick after any advance, so the count starts again at 1 once the clock has
    // moved.
    statusPoll_.Note(now_);
    return VgaAdapter::InputStatus(now_);
}

void Pc::LoggedOut(uint16_t port, uint8_t value) {
    portLog_.push_back(PortWrite{now_, port, value});
    vga_.Out(port, value);
}

void Pc::Exit(uint8_t code) { throw ProgramExit{code}; }

void Pc::Wait(uint32_t microseconds) { AdvanceTo(Now() + MicrosecondsToTicks(microseconds)); }

void Pc::TakeInterrupts() {
    vectors_.Take();
    ++interruptTakes_;
}

void Pc::RestoreInterrupts() {
    if (!vectors_.AnyTaken()) return;
    vectors_.Restore();
    ++interruptRestores_;
}

}  // namespace emulated
