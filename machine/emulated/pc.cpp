#include "machine/emulated/pc.h"

#include <stdexcept>

#include "machine/vga_ports.h"

namespace emulated {

namespace {

Pc* installed = nullptr;

uint64_t NextFrameStart(uint64_t tick) { return (tick / kTicksPerFrame + 1) * kTicksPerFrame; }

std::string Seconds(uint64_t ticks) { return std::to_string(ticks / kTicksPerSecond) + " s"; }

}  // namespace

Pc::Pc(std::unique_ptr<Clock> clock, std::string directory)
    : clock_(std::move(clock)), files_(std::move(directory)) {
    bios_.SetVideoMode(3);
}

Pc::~Pc() {
    if (installed == this) installed = nullptr;
}

int Pc::Run(void (*entry)()) {
    struct Installation {
        Pc* previous = installed;
        ~Installation() { installed = previous; }
    } installation;
    ZeroProgramData();
    installed = this;
    lastInput_ = Now();
    try {
        entry();
    } catch (const ProgramExit& exit) {
        return exit.code;
    }
    return 0;
}

void Pc::Install() { installed = this; }
Pc* Pc::Installed() { return installed; }
void Pc::Uninstall(Pc* previous) { installed = previous; }

void Pc::At(uint64_t tick, std::function<void()> probe) { events_.emplace(tick, std::move(probe)); }

void Pc::SetFrameListener(std::function<void(uint64_t frame)> listener) {
    frameListener_ = std::move(listener);
}

void Pc::RunDueEvents() {
    while (!events_.empty() && events_.begin()->first <= Now()) {
        std::function<void()> probe = std::move(events_.begin()->second);
        events_.erase(events_.begin());
        probe();
    }
}

void Pc::DeliverKeys() {
    while (!queue_.empty() && queue_.front().tick <= Now()) {
        QueuedKey key = queue_.front();
        if (key.ctrlBreak) {
            PressCtrlBreak();
        } else if (!keyboard_.Push(key.code)) {
            break;
        }
        queue_.pop_front();
        lastInput_ = Now();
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
    if (idleLimit_ != 0 && tick > lastInput_ + idleLimit_) {
        throw std::runtime_error("the program is still waiting at frame " +
                                 std::to_string(Frame()) + ", " + Seconds(idleLimit_) +
                                 " after its last key came in");
    }
    for (;;) {
        RunDueEvents();
        DeliverKeys();
        uint64_t now = Now();
        if (now >= tick) break;
        uint64_t step = tick;
        if (!events_.empty() && events_.begin()->first < step) step = events_.begin()->first;
        if (!queue_.empty() && queue_.front().tick > now && queue_.front().tick < step) {
            step = queue_.front().tick;
        }
        clock_->WaitUntil(step);
    }
    PresentFrame();
}

void Pc::AdvanceToNextFrame() { AdvanceTo(NextFrameStart(Now())); }

void Pc::PressCtrlBreak() {
    keyboard_.Clear();
    if (interruptsTaken_) breakFlag_ = true;
    keyboard_.Push(0x0000);
}

void Pc::QueueKey(uint64_t frame, uint16_t code, bool ctrlBreak) {
    QueuedKey key{frame * kTicksPerFrame, code, ctrlBreak};
    auto it = queue_.end();
    while (it != queue_.begin() && (it - 1)->tick > key.tick) --it;
    queue_.insert(it, key);
}

void Pc::FailWhenKeysRunOut(uint64_t pollTicks) { keysRunOutLimit_ = pollTicks; }

void Pc::CheckKeysRunOut() {
    if (keysRunOutLimit_ == 0 || !queue_.empty()) {
        starving_ = false;
        return;
    }
    if (!starving_) {
        starving_ = true;
        starvingSince_ = Now();
    } else if (Now() - starvingSince_ > keysRunOutLimit_) {
        throw std::runtime_error("the program polls for a key at frame " + std::to_string(Frame()) +
                                 ", more than " + Seconds(keysRunOutLimit_) +
                                 " after the key script was spent");
    }
}

uint8_t Pc::In(uint16_t port) {
    if (port != vga::kInputStatus1) return vga_.In(port, Now());
    // A third read at the same time is a busy-wait on the status: move to its next change.
    if (statusPoll_.Repeated(Now())) AdvanceTo(VgaAdapter::NextRetraceEdge(Now()));
    statusPoll_.Note(Now());
    return VgaAdapter::InputStatus(Now());
}

void Pc::Out(uint16_t port, uint8_t value) {
    if (logPorts_) portLog_.push_back(PortWrite{Now(), port, value});
    vga_.Out(port, value);
}

bool Pc::TranslatedKeyWaiting() {
    for (;;) {
        DeliverKeys();
        if (!keyboard_.Available()) return false;
        uint16_t key = keyboard_.Peek();
        if (Keyboard::Translate(&key)) return true;
        keyboard_.Take();  // a key that functions 00h and 01h drop
    }
}

bool Pc::KeyAvailable() {
    if (TranslatedKeyWaiting()) {
        keyPoll_.Reset();
        starving_ = false;
        return true;
    }
    CheckKeysRunOut();
    // A third empty poll at the same time is a busy-wait on the keyboard: move to the next
    // frame, where the next key can come.
    if (keyPoll_.Repeated(Now())) AdvanceToNextFrame();
    keyPoll_.Note(Now());
    return TranslatedKeyWaiting();
}

uint16_t Pc::ReadKey() {
    for (;;) {
        if (TranslatedKeyWaiting()) {
            uint16_t key = keyboard_.Take();
            Keyboard::Translate(&key);
            DeliverKeys();
            starving_ = false;
            keyPoll_.Reset();
            return key;
        }
        if (keysRunOutLimit_ != 0 && queue_.empty()) {
            throw std::runtime_error("the program waits for a key at frame " +
                                     std::to_string(Frame()) + ", but the key script is spent");
        }
        AdvanceToNextFrame();
    }
}

void Pc::FlushKeys() {
    keyboard_.Clear();
    // Keys that a full buffer held back come in now, as if typed after the flush.
    DeliverKeys();
}

void Pc::WriteStandardOutput(uint8_t character) {
    output_ += char(character);
    bios_.Teletype(character);
}

uint16_t Pc::WriteFile(uint16_t handle, const uint8_t* data, uint16_t count, uint16_t* written) {
    if (handle == 1 || handle == 2) {
        for (uint16_t i = 0; i < count; ++i) WriteStandardOutput(data[i]);
        *written = count;
        return 0;
    }
    return files_.Write(handle, data, count, written);
}

void Pc::Exit(uint8_t code) { throw ProgramExit{code}; }

void Pc::Wait(uint32_t microseconds) { AdvanceTo(Now() + MicrosecondsToTicks(microseconds)); }

void Pc::TakeInterrupts() {
    interruptsTaken_ = true;
    ++interruptTakes_;
}

void Pc::RestoreInterrupts() {
    interruptsTaken_ = false;
    ++interruptRestores_;
}

}  // namespace emulated
