#include "host/terminal_front_end.h"

#include <errno.h>
#include <poll.h>
#include <stdio.h>
#include <string.h>

namespace host {
namespace {

using Clock = std::chrono::steady_clock;

// The cursor shows on the screen when its shape lets it and it stands on a cell.
bool CursorShows(const emulated::VgaAdapter& vga) {
    return vga.CursorVisible() && vga.cursorRow < kRows && vga.cursorColumn < kColumns;
}

// The last frame whose retrace has started by tick.
uint64_t LatestRetrace(uint64_t tick) {
    using emulated::VgaAdapter;
    return tick < VgaAdapter::kRetraceStart
               ? 0
               : (tick - VgaAdapter::kRetraceStart) / emulated::kTicksPerFrame;
}

}  // namespace

TerminalFrontEnd::TerminalFrontEnd(Terminal& terminal, emulated::Pc& pc,
                                   const emulated::RealClock& clock, ColourMode colours,
                                   const TerminalAnswers& answers)
    : terminal_(terminal),
      pc_(pc),
      clock_(clock),
      writer_(colours, answers.synchronized, answers.refreshAfterPaletteChange),
      bells_(pc.bios().beeps) {}

void TerminalFrontEnd::CheckSize() {
    int columns = 0, rows = 0;
    bool small = terminal_.Size(&columns, &rows) && (columns < kColumns || rows < kRows);
    std::string clear = "\x1b[0m\x1b[H\x1b[2J";
    if (small) {
        char notice[96];
        snprintf(notice, sizeof notice,
                 "\x1b[?25lThe screen needs a terminal of 80x25; this one is %dx%d.", columns,
                 rows);
        terminal_.Write(clear + notice);
    } else {
        terminal_.Write(clear);
    }
    tooSmall_ = small;
    writer_.Invalidate();
    drawn_ = false;
}

void TerminalFrontEnd::Start(const std::string& typed) {
    CheckSize();
    Type(typed);
    Draw(pc_.Frame());
}

void TerminalFrontEnd::HandleSignals() {
    if (Terminal::TakeContinue()) {
        terminal_.Resume();
        CheckSize();  // and the whole screen again at the next frame
    }
    if (Terminal::TakeInterrupt()) {
        // Ctrl+Break empties the keyboard buffer: the keys typed before it with it.
        terminal_.DiscardInput();
        decoder_ = KeyDecoder();
        pc_.keyboard().PressCtrlBreak();
    }
    if (Terminal::TakeResize()) CheckSize();
}

void TerminalFrontEnd::RingBells() {
    unsigned rung = pc_.bios().beeps;
    if (rung == bells_) return;
    terminal_.Write(std::string(rung - bells_, '\a'));
    bells_ = rung;
}

void TerminalFrontEnd::Type(const std::string& bytes) {
    if (!bytes.empty()) lastInput_ = Clock::now();
    decoder_.Feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), keys_);
    if (decoder_.Pending() &&
        Clock::now() >=
            lastInput_ + std::chrono::milliseconds(KeyDecoder::kEscTimeoutMilliseconds)) {
        decoder_.Timeout(keys_);
    }
    for (const KeyEvent& key : keys_) {
        if (key.ctrlBreak) {
            pc_.keyboard().PressCtrlBreak();
        } else {
            pc_.keyboard().Type(uint16_t(key.scan << 8 | key.character));
        }
    }
    keys_.clear();
}

// Input is what the sleeps saw come: the real time need not reach the emulated time for a look
// at the keyboard, and a key typed meanwhile is taken after the next sleep, at most
// RealClock::kMaxAhead later.
bool TerminalFrontEnd::InputWaiting() {
    HandleSignals();
    if (tooSmall_) return false;
    return decoder_.Pending() || inputCame_;
}

void TerminalFrontEnd::TakeInput() {
    HandleSignals();
    if (tooSmall_) return;
    inputCame_ = false;
    Type(terminal_.Read());
}

TerminalFrontEnd::Inputs TerminalFrontEnd::InputsOf(uint64_t frame) const {
    const emulated::VgaAdapter& vga = pc_.vga();
    Inputs inputs;
    memset(&inputs, 0, sizeof inputs);
    for (int c = 0; c < kTextColours; ++c) inputs.colours[c] = vga.TextColour(uint8_t(c));
    const uint8_t cursorRegisters[4] = {vga.cursorRow, vga.cursorColumn, vga.cursorStart,
                                        vga.cursorEnd};
    memcpy(inputs.cursor, cursorRegisters, sizeof inputs.cursor);
    inputs.textBlinkOn = blinking_ && TextBlinkOn(frame);
    return inputs;
}

bool TerminalFrontEnd::ShownAsDrawn(uint64_t frame) const {
    const emulated::VgaAdapter& vga = pc_.vga();
    if (!look_.ResolvedFrom(vga.TextMemory())) return false;
    for (int c = 0; c < kTextColours; ++c) {
        if (vga.TextColour(uint8_t(c)) != inputs_.colours[c]) return false;
    }
    const uint8_t cursorRegisters[4] = {vga.cursorRow, vga.cursorColumn, vga.cursorStart,
                                        vga.cursorEnd};
    // The text is as drawn, and so are its blinking cells.
    return memcmp(cursorRegisters, inputs_.cursor, sizeof cursorRegisters) == 0 &&
           inputs_.textBlinkOn == (blinking_ && TextBlinkOn(frame));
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
        if (blink != 0) {
            Clock::time_point at =
                clock_.RealTime(emulated::VgaAdapter::RetraceStartOfFrame(blink));
            if (at <= now) {
                Draw(blink);
                blink = NextBlink(blink);
                continue;
            }
            if (at < wake) wake = at;
        }
        auto wait = std::chrono::duration_cast<std::chrono::nanoseconds>(wake - now).count();
        struct timespec timeout = {time_t(wait / 1000000000), long(wait % 1000000000)};
        // Input ends the sleep early (and is noted, and then not waited for again until it is
        // read), and so do signals (EINTR), which are taken at the top.
        struct pollfd input = {terminal_.Descriptor(), POLLIN, 0};
        if (ppoll(&input, inputCame_ ? 0 : 1, &timeout, nullptr) > 0) inputCame_ = true;
    }
}

void TerminalFrontEnd::CatchUp() {
    SleepUntil(clock_.RealTime(pc_.Now()));
    Draw(LatestRetrace(pc_.Now()));
}

void TerminalFrontEnd::WaitUntil(Clock::time_point deadline) {
    HandleSignals();
    if (!drawn_) Draw(LatestRetrace(pc_.Now()));
    if (deadline - Clock::now() > emulated::RealClock::kMaxAhead) SleepUntil(deadline);
}

void TerminalFrontEnd::Present(uint64_t frame) {
    HandleSignals();
    // A frame that shows nothing new is not waited for.
    if (drawn_ && !tooSmall_ && pc_.bios().beeps == bells_ && !glyphs_.Differs(pc_.vga().Font()) &&
        ShownAsDrawn(frame)) {
        return;
    }
    SleepUntil(clock_.RealTime(emulated::VgaAdapter::RetraceStartOfFrame(frame)));
    Draw(frame);
}

void TerminalFrontEnd::Draw(uint64_t frame) {
    RingBells();
    const emulated::VgaAdapter& vga = pc_.vga();
    terminal_.SetPromptRow(tooSmall_ ? 0 : vga.cursorRow);
    if (tooSmall_) return;
    bool fontChanged = glyphs_.Update(vga.Font());
    if (drawn_ && !fontChanged && ShownAsDrawn(frame)) return;
    blinking_ = AnyBlinking(vga.TextMemory());
    inputs_ = InputsOf(frame);
    drawn_ = true;
    CellSet changed = look_.Update(vga, glyphs_, fontChanged, frame);
    CursorLook cursor;
    cursor.shown = CursorShows(vga);
    cursor.row = vga.cursorRow;
    cursor.column = vga.cursorColumn;
    cursor.block = (vga.cursorEnd & 0x1F) - (vga.cursorStart & 0x1F) >= 7;
    std::string bytes = writer_.Frame(look_.cells(), changed, TextColoursOf(vga), cursor);
    if (writer_.CursorShapeSet()) terminal_.NoteCursorShapeSet();
    if (!bytes.empty()) terminal_.Write(bytes);
}

void TerminalFrontEnd::Finish() {
    CatchUp();
    terminal_.Restore(tooSmall_ ? 0 : pc_.vga().cursorRow);
}

}  // namespace host
