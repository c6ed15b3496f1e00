#include "host/terminal/terminal_front_end.h"

#include <errno.h>
#include <poll.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>

#include "host/common/key_event.h"
#include "host/common/real_clock_frames.h"

namespace host {
namespace {

using Clock = std::chrono::steady_clock;

// The cursor shows on the screen when its shape lets it and it stands on a cell.
bool CursorShows(const emulated::VgaAdapter& vga) {
    return vga.CursorVisible() && vga.cursorRow < kRows && vga.cursorColumn < kColumns;
}

}  // namespace

TerminalFrontEnd::TerminalFrontEnd(Terminal& terminal, emulated::Pc& pc,
                                   const emulated::RealClock& clock, ColourMode colours)
    : terminal_(terminal),
      pc_(pc),
      clock_(clock),
      directColours_(colours),
      writer_(colours, false),
      bells_(pc.bios().beeps) {}

void TerminalFrontEnd::Probe() {
    terminal_.Write(probe_.Start(Clock::now()));
    for (;;) {
        Clock::time_point now = Clock::now();
        if (probe_.Settled(now)) break;
        // Wakes for input, and at the Esc timeout of a key begun, so that an Esc typed before
        // the answers is the Esc key whatever comes after it.
        Clock::time_point wake = probe_.SettledBy();
        if (decoder_.Pending()) {
            wake = std::min(
                wake, lastInput_ + std::chrono::milliseconds(KeyDecoder::kEscTimeoutMilliseconds));
        }
        auto wait = std::chrono::duration_cast<std::chrono::nanoseconds>(wake - now).count();
        if (wait < 0) wait = 0;
        struct timespec timeout = {time_t(wait / 1000000000), long(wait % 1000000000)};
        struct pollfd terminal = {terminal_.Descriptor(), POLLIN, 0};
        if (terminal_.Writing()) terminal.events |= POLLOUT;
        if (ppoll(&terminal, 1, &timeout, nullptr) > 0 && (terminal.revents & POLLOUT)) {
            terminal_.Flush();
        }
        ReadInput();
    }
    probe_.Settle();
    const TerminalAnswers& answers = probe_.answers();
    terminal_.SetCursorStyleToRestore(answers.cursorStyle);
    if (answers.deviceAttributes) terminal_.QueryWithOutput();
    if (directColours_ == ColourMode::kStandard16 && answers.colours256) {
        directColours_ = ColourMode::kCube256;
    }
    if (answers.palette) {
        // A palette that can be set shows the adapter's 16 colours exactly.
        terminal_.SetPaletteToRestore(answers.colours);
        writer_ = AnsiWriter(ColourMode::kTerminalPalette, answers.synchronized,
                             answers.refreshAfterPaletteChange, answers.paletteChangesTogether);
    } else {
        writer_ = AnsiWriter(directColours_, answers.synchronized);
    }
}

bool TerminalFrontEnd::TakeReplies() {
    std::vector<TerminalReply> replies = decoder_.TakeReplies();
    if (replies.empty()) return false;
    Clock::time_point now = Clock::now();
    for (const TerminalReply& reply : replies) {
        // The answers to the device attributes queries that pace the output are counted there;
        // every other reply is the probe's.
        if (IsDeviceAttributes(reply) && terminal_.TakeQueryAnswer()) continue;
        std::string more = probe_.Take(reply, now);
        if (!more.empty()) terminal_.Write(more);
    }
    terminal_.SetCursorStyleToRestore(probe_.answers().cursorStyle);
    return true;
}

void TerminalFrontEnd::CheckSize() {
    int columns = 0, rows = 0;
    bool small = terminal_.Size(&columns, &rows) && (columns < kColumns || rows < kRows);
    std::string clear = "\x1b[0m\x1b[H\x1b[2J";
    if (small) {
        char notice[160];
        snprintf(notice, sizeof notice,
                 "\x1b[?25lThe screen needs a terminal of 80x25; this one is %dx%d.\r\n"
                 "Make it larger, or press Ctrl+C to end the program.",
                 columns, rows);
        std::string bytes = clear + notice;
        // Where the terminal lets a program set its size (XTWINOPS 8), it is asked once.
        if (!askedForSize_) {
            snprintf(notice, sizeof notice, "\x1b[8;%d;%dt", rows > kRows ? rows : kRows,
                     columns > kColumns ? columns : kColumns);
            bytes += notice;
            askedForSize_ = true;
        }
        terminal_.Write(bytes);
    } else {
        terminal_.Write(clear);
    }
    tooSmall_ = small;
    writer_.Invalidate();
    drawn_ = false;
}

void TerminalFrontEnd::Start() {
    CheckSize();
    Draw(pc_.Frame());
}

void TerminalFrontEnd::HandleSignals() {
    if (Terminal::TakeContinue()) {
        terminal_.Resume();
        CheckSize();  // and the whole screen again at the next frame
    }
    if (Terminal::TakeInterrupt()) {
        // Ctrl+Break empties the keyboard buffer: the keys typed before it with it. What waits is
        // read first, so that the replies among it are still taken.
        for (int reads = 0; reads < 16 && terminal_.InputWaiting(); ++reads) ReadInput();
        PressCtrlBreak();
    }
    if (Terminal::TakeResize()) CheckSize();
}

void TerminalFrontEnd::PressCtrlBreak() {
    keys_.clear();
    held_.clear();
    pc_.keyboard().PressCtrlBreak();
    broken_ = true;
}

void TerminalFrontEnd::ReadInput() { Decode(terminal_.Read()); }

void TerminalFrontEnd::Decode(const std::string& bytes) {
    const auto escTimeout = std::chrono::milliseconds(KeyDecoder::kEscTimeoutMilliseconds);
    // What was begun timed out before these bytes came, when they came that much later.
    if (decoder_.Pending() && Clock::now() >= lastInput_ + escTimeout) TimeOut();
    if (!bytes.empty()) lastInput_ = Clock::now();
    for (char byte : bytes) {
        bool afterEsc = !begun_.empty() && begun_.back() == '\x1b';
        size_t before = keys_.size();
        decoder_.Feed(uint8_t(byte), keys_);
        begun_ += byte;
        if (TakeReplies()) {
            // A reply ended here: its bytes are no input. The Esc that cut an OSC short (as
            // rxvt-unicode ends its colour replies) begins what follows it.
            size_t next = afterEsc && byte != '\\' ? (byte == '\x1b' ? 1 : 2) : 0;
            begun_.erase(0, begun_.size() - next);
        }
        Hold(before);
    }
    if (decoder_.Pending() && Clock::now() >= lastInput_ + escTimeout) TimeOut();
    if (!tooSmall_ || keys_.empty()) return;
    // The screen cannot be seen: Ctrl+C ends the program as Ctrl+Break does, and any other key is
    // dropped, with the bell, not kept for a screen the user has not seen.
    bool broken = std::any_of(keys_.begin(), keys_.end(), [](const KeyEvent& key) {
        return key.ctrlBreak || (key.word & 0xFF) == 0x03;
    });
    if (broken) {
        PressCtrlBreak();
    } else {
        keys_.clear();
        held_.clear();
        terminal_.Write("\a");
    }
}

void TerminalFrontEnd::TimeOut() {
    size_t before = keys_.size();
    decoder_.Timeout(keys_);
    if (TakeReplies()) begun_.clear();
    Hold(before);
}

void TerminalFrontEnd::Hold(size_t keysBefore) {
    bool keys = keys_.size() > keysBefore;
    if (decoder_.Between()) {
        // The bytes begun made the keys, or nothing: a sequence no key sends is dropped.
        if (keys) held_ += begun_;
        begun_.clear();
    } else if (keys && !begun_.empty()) {
        // The last byte begins the next key.
        held_.append(begun_, 0, begun_.size() - 1);
        begun_.erase(0, begun_.size() - 1);
    }
}

void TerminalFrontEnd::RingBells() {
    unsigned rung = pc_.bios().beeps;
    if (rung == bells_) return;
    terminal_.Write(std::string(rung - bells_, '\a'));
    bells_ = rung;
}

// Input is what the sleeps read: the real time need not reach the emulated time for a look at
// the keyboard, and a key typed meanwhile is taken after the next sleep, at most
// RealClock::kMaxAhead later.
bool TerminalFrontEnd::InputWaiting() {
    HandleSignals();
    if (tooSmall_) return false;
    return !keys_.empty() || decoder_.KeyMayFollow();
}

void TerminalFrontEnd::TakeInput() {
    HandleSignals();
    if (tooSmall_) return;
    ReadInput();
    DeliverKeys(keys_, pc_.keyboard());
    keys_.clear();
    held_.clear();
}

uint64_t TerminalFrontEnd::NextBlink(uint64_t frame) const {
    // The terminal blinks the cursor itself.
    return NextBlinkChange(frame, false, blinking_);
}

void TerminalFrontEnd::SleepUntil(Clock::time_point until) {
    const uint64_t from = LatestRetrace(pc_.Now());
    for (uint64_t blink = NextBlink(from);;) {
        HandleSignals();
        if (!drawn_) Draw(from);  // after a resize or a continue
        Clock::time_point now = Clock::now();
        if (now >= until) return;
        Clock::time_point wake = until;
        // A frame owed, once the terminal has caught up, at the time of the screen as it is.
        if (owed_ && !terminal_.Behind()) {
            Clock::time_point at = RetraceTime(clock_, from);
            if (at <= now) {
                Draw(from);
                continue;
            }
            if (at < wake) wake = at;
        }
        if (blink != 0) {
            Clock::time_point at = RetraceTime(clock_, blink);
            if (at <= now) {
                Draw(blink);
                blink = NextBlink(blink);
                continue;
            }
            if (at < wake) wake = at;
        }
        auto wait = std::chrono::duration_cast<std::chrono::nanoseconds>(wake - now).count();
        struct timespec timeout = {time_t(wait / 1000000000), long(wait % 1000000000)};
        // Input ends the sleep early, and is read (while what is held leaves room), and so do
        // the terminal's taking more of the output and signals (EINTR), which are taken at the top.
        struct pollfd terminal = {terminal_.Descriptor(), 0, 0};
        if (held_.size() < kHeldInput) terminal.events |= POLLIN;
        if (terminal_.Writing()) terminal.events |= POLLOUT;
        if (ppoll(&terminal, 1, &timeout, nullptr) > 0) {
            if (terminal.revents & POLLOUT) terminal_.Flush();
            if (terminal.revents & (POLLIN | POLLHUP | POLLERR)) ReadInput();
        }
    }
}

void TerminalFrontEnd::CatchUp() {
    SleepUntil(clock_.RealTime(pc_.Now()));
    Draw(LatestRetrace(pc_.Now()));
}

void TerminalFrontEnd::WaitUntil(Clock::time_point deadline) {
    HandleSignals();
    if (!drawn_) Draw(LatestRetrace(pc_.Now()));
    if (!WithinRunAhead(deadline, Clock::now())) SleepUntil(deadline);
}

void TerminalFrontEnd::Present(uint64_t frame) {
    HandleSignals();
    // A frame that shows nothing new is not waited for, nor one that comes while the terminal has
    // been behind for longer than it takes to answer: that is owed, and drawn by a sleep once the
    // terminal has caught up.
    if (drawn_ && !tooSmall_ && pc_.bios().beeps == bells_ &&
        (FrameChanges(pc_.vga(), frame, inputs_) & kShownChanges) == 0) {
        return;
    }
    if (owed_ && Clock::now() - owedSince_ > kAnswerTime && terminal_.Behind()) {
        RingBells();
        return;
    }
    SleepUntil(RetraceTime(clock_, frame));
    Draw(frame);
}

void TerminalFrontEnd::Draw(uint64_t frame) {
    RingBells();
    const emulated::VgaAdapter& vga = pc_.vga();
    terminal_.SetPromptRow(tooSmall_ ? 0 : vga.cursorRow);
    if (tooSmall_) return;
    // Frames drawn while the terminal is behind come together: once it has caught up, it is sent
    // the screen as it is then.
    bool behind = terminal_.Behind();
    if (behind && !owed_) owedSince_ = Clock::now();
    owed_ = behind;
    if (owed_) return;
    bool fontChanged = glyphs_.Update(vga.Font());
    if ((TakeFrameInputs(vga, frame, &inputs_) & kShownChanges) == 0 && drawn_) return;
    blinking_ = AnyBlinking(vga.TextMemory());
    drawn_ = true;
    CellSet changed = look_.Update(vga, glyphs_, fontChanged, frame);
    std::string bytes = writer_.Frame(look_.cells(), changed, inputs_.colours, CursorOf());
    if (writer_.CursorShapeSet()) terminal_.NoteCursorShapeSet();
    terminal_.NotePaletteEntriesSet(writer_.PaletteEntriesSet());
    if (!bytes.empty()) terminal_.Write(bytes);
}

CursorLook TerminalFrontEnd::CursorOf() const {
    const emulated::VgaAdapter& vga = pc_.vga();
    CursorLook cursor;
    cursor.shown = CursorShows(vga);
    cursor.row = vga.cursorRow;
    cursor.column = vga.cursorColumn;
    cursor.block = (vga.cursorEnd & 0x1F) - (vga.cursorStart & 0x1F) >= 7;
    return cursor;
}

void TerminalFrontEnd::WaitForTerminal(Clock::time_point& giveUp) {
    while ((owed_ || terminal_.Behind()) && Clock::now() < giveUp) {
        if (!terminal_.Behind()) {
            Draw(LatestRetrace(pc_.Now()));
            continue;
        }
        struct pollfd terminal = {terminal_.Descriptor(), POLLIN, 0};
        if (terminal_.Writing()) terminal.events |= POLLOUT;
        if (poll(&terminal, 1, int(kAnswerTime.count())) > 0) {
            if (terminal.revents & POLLOUT) terminal_.Flush();
            if (terminal.revents & (POLLIN | POLLHUP | POLLERR)) ReadInput();
        }
        if (Terminal::TakeInterrupt()) {
            giveUp = Clock::now();
            return;
        }
        if (Terminal::TakeResize()) CheckSize();
    }
}

void TerminalFrontEnd::Finish() {
    CatchUp();
    // The screen the program left, all of it, to a terminal that reads, however slowly; after a
    // Ctrl+Break for as long as a terminal that reads takes, and at one during the wait not at
    // all any longer: the hand-back then cuts it short.
    Clock::time_point giveUp = broken_ ? Clock::now() + kAnswerTime * 5 : Clock::time_point::max();
    WaitForTerminal(giveUp);
    // The palette goes back to the terminal's own colours: the screen that stays is drawn again
    // in direct colours first, so that it keeps the adapter's, and waited for as the last frame.
    if (writer_.PaletteEntriesSet() != 0 && drawn_ && !tooSmall_) {
        AnsiWriter direct(directColours_, probe_.answers().synchronized);
        terminal_.Write(direct.Frame(look_.cells(), CellSet::All(), inputs_.colours, CursorOf()));
        WaitForTerminal(giveUp);
    }
    std::string leftForTheShell = held_;
    if (decoder_.KeyMayFollow()) leftForTheShell += begun_;
    terminal_.Restore(tooSmall_ ? 0 : pc_.vga().cursorRow, leftForTheShell);
}

}  // namespace host
