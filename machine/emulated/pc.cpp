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
    struct Installation {
        Pc* previous = installed_;
        ~Installation() { installed_ = previous; }
    } installation;
    ZeroProgramData();
    installed_ = this;
    int code = 0;
    termination_ = Termination::kNormal;
    try {
        entry();
        RestoreInterrupts();
    } catch (const ProgramExit& exit) {
        code = exit.code;
    } catch (const DosAbort&) {
        termination_ = Termination::kCriticalError;
    } catch (const DosCtrlCEnd&) {
        termination_ = Termination::kCtrlC;
    }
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
        std::function<void()> probe = std::move(events_.begin()->second);
        events_.erase(events_.begin());
        probe();
    }
}

void Pc::PresentFrame() {
    uint64_t now = Now();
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
        if (key > now && key < step) step = key;
        clock_->WaitUntil(step);
        now_ = clock_->Now();
    }
    PresentFrame();
}

uint64_t Pc::NextChange() const {
    uint64_t retrace = VgaAdapter::NextRetraceEdge(now_);
    uint64_t tick = TimerCountStart(TimerCountAt(now_) + 1);
    return retrace < tick ? retrace : tick;
}

uint8_t Pc::PollInputStatus() {
    if (retrace_ == RetraceTiming::kToggling) {
        AdvanceTo(now_ + kUntimedReadTicks);
        toggledStatus_ ^= vga::kVerticalRetrace | vga::kDisplayDisabled;
        return toggledStatus_;
    }
    // A third read at the same time is a busy-wait on the status: move to its next change, or
    // to the next tick, which a loop that watches both sees too.
    if (statusPoll_.Repeated(now_)) AdvanceTo(NextChange());
    statusPoll_.Note(now_);
    return VgaAdapter::InputStatus(now_);
}

uint16_t Pc::TimerTick() {
    if (tickPoll_.Repeated(now_)) AdvanceTo(NextChange());
    tickPoll_.Note(now_);
    return uint16_t(TimerCountAt(now_));
}

bool Pc::BiosWait(uint32_t microseconds) {
    if (biosWait_ == BiosWaitModel::kRefused) return false;
    uint64_t ticks = MicrosecondsToTicks(microseconds);
    AdvanceTo(Now() + (biosWait_ == BiosWaitModel::kTwiceAsLong ? 2 * ticks : ticks));
    return true;
}

void Pc::LoggedOut(uint16_t port, uint8_t value) {
    portLog_.push_back(PortWrite{now_, port, value});
    vga_.Out(port, value);
}

void Pc::Exit(uint8_t code) { throw ProgramExit{code}; }

void Pc::TakeDosCall() {
    if (!biosBreakFlag_) return;
    biosBreakFlag_ = false;
    for (uint8_t c : {'^', 'C', '\r', '\n'}) bios_.Teletype(c);
    if (!vectors_.Taken(0x23)) throw DosCtrlCEnd{};
}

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
