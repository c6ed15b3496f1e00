// The emulated PC: its clock and event loop, and its devices wired to the machine interface.
//
// One thread, no locks: the program calls in through machine/machine.h, and the calls that wait
// (a repeated poll of input status 1 or of the keyboard, a key read, a delay) are where time
// passes, queued keys arrive and frames are presented.
#pragma once

#include <stdint.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "machine/emulated/clock.h"
#include "machine/emulated/dos_files.h"
#include "machine/emulated/keyboard_bios.h"
#include "machine/emulated/poll.h"
#include "machine/emulated/program_vectors.h"
#include "machine/emulated/vga_adapter.h"
#include "machine/emulated/video_bios.h"
#include "machine/vga_ports.h"

namespace emulated {

// Thrown by machine::Exit; the harness or the front end catches it.
struct ProgramExit {
    uint8_t code;
};

// Thrown where DOS ends the program through the parent's INT 23h, as by Ctrl+C.
struct DosCtrlCEnd {};

// How a program ended, as INT 21h AH=4Dh gives it in AH.
enum class Termination : uint8_t {
    kNormal = 0,         // its own exit call, or the return from its entry
    kCtrlC = 1,          // by DOS, through the parent's Ctrl+C handler
    kCriticalError = 2,  // by DOS, on an Abort answer to a critical error
};

// Input status 1's retrace bit: timed to the frames, as a VGA has it, or turning over at every
// read, as in virtual machines whose adapters do not time it. There each read takes
// kUntimedReadTicks, about a microsecond, as a port read costs there.
enum class RetraceTiming { kTimed, kToggling };

// The BIOS's wait, INT 15h AH=86h: as long as asked, twice as long (as some BIOSes of virtual
// machines wait, saying that all went well), or refused with the carry set.
enum class BiosWaitModel { kExact, kTwiceAsLong, kRefused };

struct PortWrite {
    uint64_t tick;
    uint16_t port;
    uint8_t value;
    bool operator==(const PortWrite& other) const {
        return tick == other.tick && port == other.port && value == other.value;
    }
};

// What the program waits on when the PC lets time pass, as the wait hook hears of it.
enum class Waiting {
    kClock,    // the clock moves on to a tick: a delay, a busy-wait, a wait for a key
    kKeyPoll,  // INT 16h function 01h found no key
    kKeyRead,  // function 00h found no key and waits a frame for one
    kNone,     // function 00h or 01h found a key: a wait for one is over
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
    // returns (after the run time's vectors go back, as the DOS start-up does) and 0 when DOS
    // ends the program itself, on an Abort answer or a Ctrl+C; LastTermination says which. Any
    // exception but ProgramExit, DosAbort and DosCtrlCEnd passes through. Every way of ending goes
    // through DOS's own end of a program: the files still open are closed
    // (DosFiles::CloseEveryFile), the vectors put back (ProgramVectors). A file left open by an
    // exception that passes through is never put in place.
    int Run(const std::function<void()>& entry);
    Termination LastTermination() const { return termination_; }

    // Hardware that differs from a VGA and an AT BIOS; the DAC's width is the adapter's.
    void SetRetrace(RetraceTiming timing) { retrace_ = timing; }
    void SetBiosWait(BiosWaitModel model) { biosWait_ = model; }
    static constexpr uint64_t kUntimedReadTicks = 25;

    // The PC that the machine interface acts on: the one whose Run is under way.
    static Pc* Installed() { return installed_; }

    VgaAdapter& vga() { return vga_; }
    VideoBios& bios() { return bios_; }
    KeyboardBios& keyboard() { return keyboard_; }
    DosFiles& files() { return files_; }
    const ProgramVectors& vectors() const { return vectors_; }
    const DosFiles& files() const { return files_; }

    // Time. A frame starts at a multiple of kTicksPerFrame; its retrace comes near its end.
    uint64_t Now() const { return now_; }
    uint64_t Frame() const { return now_ / kTicksPerFrame; }
    // Moves the clock, running the timed events, delivering the queued keys on the way, and
    // then presents the latest frame whose retrace has started, if it is new.
    void AdvanceTo(uint64_t tick);
    // Runs probe when the clock reaches tick (at once on the next advance if it has passed).
    void At(uint64_t tick, std::function<void()> probe);
    bool ProbesPending() const { return !events_.empty(); }
    // Called with the frame number each time an advance passes the start of a retrace: once
    // per advance, with the latest frame.
    void SetFrameListener(std::function<void(uint64_t frame)> listener);
    // Called at each wait of the program's, with the tick the clock moves to (kClock) or the
    // present tick. A harness that knows the wait can never end throws from it, so that the
    // program fails instead of hanging; with none, every wait goes on.
    void SetWaitHook(std::function<void(Waiting waiting, uint64_t tick)> hook);
    // What the devices call as the program waits: tells the hook.
    void NoteWait(Waiting waiting) {
        if (waitHook_) waitHook_(waiting, Now());
    }

    // The BIOS's break flag, bit 7 of 0040:0071h, which the keyboard interrupt sets on
    // Ctrl+Break before it calls INT 1Bh.
    bool BiosBreakFlag() const { return biosBreakFlag_; }
    void SetBiosBreakFlag() { biosBreakFlag_ = true; }
    // INT 1Bh: the program's handler, while it is in, sets the program's break flag and clears
    // the BIOS's; with none in, nothing happens.
    void BreakInterrupt() {
        if (!vectors_.Taken(0x1B)) return;
        breakFlag_ = true;
        biosBreakFlag_ = false;
    }
    // What DOS does as it takes an INT 21h call (every file call, output and exit; the vector
    // calls that take and put back the handlers are answered without it). When the BIOS's break
    // flag is set, it clears it, writes "^C" and CR LF on the console and calls INT 23h: the
    // program's handler, while it is in, returns and the call goes on; else the parent's ends
    // the program (DosCtrlCEnd), as by Ctrl+C.
    void TakeDosCall();

    // The machine interface. The DAC ports go straight to the adapter; input status 1 is where
    // a busy-wait lets time pass.
    uint8_t In(uint16_t port) {
        if (port == vga::kInputStatus1) return PollInputStatus();
        return vga_.In(port, now_);
    }
    void Out(uint16_t port, uint8_t value) {
        if (logPorts_) return LoggedOut(port, value);
        vga_.Out(port, value);
    }
    [[noreturn]] void Exit(uint8_t code);
    // The low word of the BIOS's tick count; a third read at the same time is a busy-wait on it.
    uint16_t TimerTick();
    // INT 15h AH=86h, as SetBiosWait has it: false where refused.
    bool BiosWait(uint32_t microseconds);
    void TakeInterrupts();
    void RestoreInterrupts();
    bool BreakPressed() const { return breakFlag_; }
    void ClearBreak() { breakFlag_ = false; }

    // Records for tests and front ends.
    bool InterruptsTaken() const { return vectors_.AnyTaken(); }
    unsigned InterruptTakes() const { return interruptTakes_; }
    unsigned InterruptRestores() const { return interruptRestores_; }
    // The log of port writes, off until turned on.
    void LogPorts(bool on) { logPorts_ = on; }
    const std::vector<PortWrite>& PortLog() const { return portLog_; }

  private:
    uint8_t PollInputStatus();
    // The next change of what a busy-wait watches: the retrace's next edge or the next tick.
    uint64_t NextChange() const;
    // Out with the log on; out of line, so that the port path needs no stack frame.
    [[gnu::noinline]] void LoggedOut(uint16_t port, uint8_t value);
    void RunDueEvents();
    void PresentFrame();

    inline static Pc* installed_ = nullptr;

    std::unique_ptr<Clock> clock_;
    uint64_t now_;  // the clock's tick since it last moved, read without asking the clock
    VgaAdapter vga_;
    VideoBios bios_{vga_};
    KeyboardBios keyboard_{*this};
    DosFiles files_;

    std::multimap<uint64_t, std::function<void()>> events_;
    std::function<void(uint64_t)> frameListener_;
    std::function<void(Waiting, uint64_t)> waitHook_;
    uint64_t retracesPresented_ = 0;  // retrace starts up to the last presentation

    Poll statusPoll_;
    Poll tickPoll_;
    RetraceTiming retrace_ = RetraceTiming::kTimed;
    uint8_t toggledStatus_ = 0;
    BiosWaitModel biosWait_ = BiosWaitModel::kExact;

    bool breakFlag_ = false;
    bool biosBreakFlag_ = false;
    Termination termination_ = Termination::kNormal;
    ProgramVectors vectors_;
    unsigned interruptTakes_ = 0;
    unsigned interruptRestores_ = 0;
    bool logPorts_ = false;
    std::vector<PortWrite> portLog_;
};

// Sets the program's global data (the program_data section) to zero, as a program load does.
void ZeroProgramData();

}  // namespace emulated
