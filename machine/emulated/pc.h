// The emulated PC: its devices, its clock, and what the machine interface does on it.
//
// One thread, no locks: the program calls in through machine/machine.h, and the calls that wait
// (a repeated poll of input status 1 or of the keyboard, a key read, a delay) are where time
// passes, scripted keys arrive and frames are presented.
#pragma once

#include <stdint.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "machine/emulated/clock.h"
#include "machine/emulated/dos_files.h"
#include "machine/emulated/keyboard.h"
#include "machine/emulated/vga_adapter.h"
#include "machine/emulated/video_bios.h"

namespace emulated {

// Thrown by machine::Exit; the harness or the front end catches it.
struct ProgramExit {
    uint8_t code;
};

struct PortWrite {
    uint64_t tick;
    uint16_t port;
    uint8_t value;
    bool operator==(const PortWrite& other) const {
        return tick == other.tick && port == other.port && value == other.value;
    }
};

class Pc {
  public:
    // Powers on with the given clock and host directory as drive and current directory; the
    // start-up sets mode 3, as the BIOS does.
    Pc(std::unique_ptr<Clock> clock, std::string directory);
    ~Pc();
    Pc(const Pc&) = delete;
    Pc& operator=(const Pc&) = delete;

    // Loads and runs a program: zeroes its program data, installs this PC for the run (the one
    // installed before comes back after) and calls entry. Returns the exit code, 0 when entry
    // returns; any exception but ProgramExit passes through.
    int Run(void (*entry)());

    // Makes the machine interface act on this PC (until another is installed or this one is
    // destroyed), for a front end that runs the program itself; Run does it for the run.
    void Install();
    static Pc* Installed();
    static void Uninstall(Pc* previous);  // puts back the one that was installed before

    VgaAdapter& vga() { return vga_; }
    VideoBios& bios() { return bios_; }
    Keyboard& keyboard() { return keyboard_; }
    DosFiles& files() { return files_; }
    Clock& clock() { return *clock_; }

    // Time. A frame starts at a multiple of kTicksPerFrame; its retrace comes near its end.
    uint64_t Now() const { return clock_->Now(); }
    uint64_t Frame() const { return clock_->Now() / kTicksPerFrame; }
    // Moves the clock, running the timed events, delivering the queued keys on the way, and
    // then presents the latest frame whose retrace has started, if it is new.
    void AdvanceTo(uint64_t tick);
    // Runs probe when the clock reaches tick (at once on the next advance if it has passed).
    void At(uint64_t tick, std::function<void()> probe);
    bool ProbesPending() const { return !events_.empty(); }
    // Called with the frame number each time an advance passes the start of a retrace: once
    // per advance, with the latest frame.
    void SetFrameListener(std::function<void(uint64_t frame)> listener);

    // Keys. PressCtrlBreak is what the keyboard interrupt does on Ctrl+Break: it empties the
    // buffer, sets the break flag when the program's INT 1Bh handler is in, and stores 0000h.
    void PressCtrlBreak();
    // A key that arrives at the start of the frame; a full buffer holds it back until there is
    // room. Queued keys keep their order.
    void QueueKey(uint64_t frame, uint16_t code, bool ctrlBreak = false);
    size_t QueuedKeys() const { return queue_.size(); }
    // For scripted runs: once no key is queued, a ReadKey with an empty buffer throws
    // std::runtime_error, and so does polling KeyAvailable for longer than pollTicks.
    void FailWhenKeysRunOut(uint64_t pollTicks);
    // For scripted runs: an advance to more than ticks after the run's start or the last key
    // that came in throws std::runtime_error, so that a program caught in a wait that never
    // ends fails instead of hanging.
    void SetIdleLimit(uint64_t ticks) { idleLimit_ = ticks; }

    // The machine interface.
    uint8_t In(uint16_t port);
    void Out(uint16_t port, uint8_t value);
    // INT 16h functions 01h and 00h, with the keys translated as Keyboard::Translate says.
    bool KeyAvailable();
    uint16_t ReadKey();
    void FlushKeys();
    // Standard output: kept in Output(), and shown on the screen as the console device does.
    void WriteStandardOutput(uint8_t character);
    uint16_t WriteFile(uint16_t handle, const uint8_t* data, uint16_t count, uint16_t* written);
    [[noreturn]] void Exit(uint8_t code);
    void Wait(uint32_t microseconds);
    void TakeInterrupts();
    void RestoreInterrupts();
    bool BreakPressed() const { return breakFlag_; }
    void ClearBreak() { breakFlag_ = false; }

    // Records for tests and front ends.
    const std::string& Output() const { return output_; }
    bool InterruptsTaken() const { return interruptsTaken_; }
    unsigned InterruptTakes() const { return interruptTakes_; }
    unsigned InterruptRestores() const { return interruptRestores_; }
    // The log of port writes, off until turned on.
    void LogPorts(bool on) { logPorts_ = on; }
    const std::vector<PortWrite>& PortLog() const { return portLog_; }

  private:
    struct QueuedKey {
        uint64_t tick;
        uint16_t code;
        bool ctrlBreak;
    };
    void DeliverKeys();
    // Whether the oldest buffered key is one that function 00h gives; drops those it does not.
    bool TranslatedKeyWaiting();
    void RunDueEvents();
    void PresentFrame();
    void AdvanceToNextFrame();
    void CheckKeysRunOut();

    std::unique_ptr<Clock> clock_;
    VgaAdapter vga_;
    VideoBios bios_{vga_};
    Keyboard keyboard_;
    DosFiles files_;

    std::multimap<uint64_t, std::function<void()>> events_;
    std::function<void(uint64_t)> frameListener_;
    uint64_t retracesPresented_ = 0;  // retrace starts up to the last presentation

    uint64_t idleLimit_ = 0;  // 0: none
    uint64_t lastInput_ = 0;  // the run's start or the last key's arrival

    std::deque<QueuedKey> queue_;
    uint64_t keysRunOutLimit_ = 0;  // 0: keys may come from elsewhere (a terminal)
    bool starving_ = false;
    uint64_t starvingSince_ = 0;

    // Polls of a port or the keyboard at one time. On hardware time passes between two reads;
    // here it does not, so the first two reads at one time both see the present, and a third
    // is a busy-wait that moves the clock on to the next change.
    struct Poll {
        bool any = false;
        uint64_t tick = 0;
        unsigned count = 0;
        bool Repeated(uint64_t now) const { return any && tick == now && count >= 2; }
        void Note(uint64_t now) {
            if (!any || tick != now) count = 0;
            any = true;
            tick = now;
            ++count;
        }
        void Reset() { any = false; }
    };
    Poll statusPoll_;
    Poll keyPoll_;

    bool breakFlag_ = false;
    bool interruptsTaken_ = false;
    unsigned interruptTakes_ = 0;
    unsigned interruptRestores_ = 0;
    std::string output_;
    bool logPorts_ = false;
    std::vector<PortWrite> portLog_;
};

// Sets the program's global data (the program_data section) to zero, as a program load does.
void ZeroProgramData();

}  // namespace emulated
