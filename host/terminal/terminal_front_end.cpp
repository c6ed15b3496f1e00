#include "host/terminal/terminal_front_end.h"

#include <errno.h>
#include <poll.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>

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
        struct pollfd input = {terminal_.Descriptor(), POLLIN, 0};
        ppoll(&input, 1, &timeout, nullptr);
        Type(terminal_.Read());
    }
    probe_.Settle();
    const TerminalAnswers& answers = probe_.answers();
    terminal_.SetCursorStyleToRestore(answers.cursorStyle);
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

void TerminalFrontEnd::TakeReplies() {
    Clock::time_point now = Clock::now();
    for (const TerminalReply& reply : decoder_.TakeReplies()) {
        std::string more = probe_.Take(reply, now);
        if (!more.empty()) terminal_.Write(more);
    }
    terminal_.SetCursorStyleToRestore(probe_.answers().cursorStyle);
}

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
    const auto escTimeout = std::chrono::milliseconds(KeyDecoder::kEscTimeoutMilliseconds);
    // What was held timed out before these bytes came, when they came that much later.
    if (decoder_.Pending() && Clock::now() >= lastInput_ + escTimeout) decoder_.Timeout(keys_);
    if (!bytes.empty()) lastInput_ = Clock::now();
    decoder_.Feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), keys_);
    if (decoder_.Pending() && Clock::now() >= lastInput_ + escTimeout) decoder_.Timeout(keys_);
    TakeReplies();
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
    // While replies may still come, input is read as it comes: what waits may be one of them,
    // which is no key.
    if (probe_.Awaiting(Clock::now()) && (inputCame_ || terminal_.InputWaiting())) {
        size_t before = pc_.keyboard().Queued();
        inputCame_ = false;
        // What waits, up to a few reads: the replies together are longer than one.
        for (int reads = 0; reads < 16 && terminal_.InputWaiting(); ++reads) Type(terminal_.Read());
        if (pc_.keyboard().Queued() != before) return true;
    }
    return decoder_.KeyMayFollow() || inputCame_;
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
    inputs.cursorBlinkOn = CursorShows(vga) && CursorBlinkOn(frame);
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
           inputs_.textBlinkOn == (blinking_ && TextBlinkOn(frame)) &&
           inputs_.cursorBlinkOn == (CursorShows(vga) && CursorBlinkOn(frame));
}

uint64_t TerminalFrontEnd::NextBlink(uint64_t frame) const {
    return NextBlinkChange(frame, CursorShows(pc_.vga()), blinking_);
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
    std::string bytes = writer_.Frame(look_.cells(), changed, TextColoursOf(vga), CursorOf(frame));
    if (writer_.CursorShapeSet()) terminal_.NoteCursorShapeSet();
    terminal_.NotePaletteEntriesSet(writer_.PaletteEntriesSet());
    if (!bytes.empty()) terminal_.Write(bytes);
}

CursorLook TerminalFrontEnd::CursorOf(uint64_t frame) const {
    const emulated::VgaAdapter& vga = pc_.vga();
    CursorLook cursor;
    cursor.shown = CursorShows(vga) && CursorBlinkOn(frame);
    cursor.row = vga.cursorRow;
    cursor.column = vga.cursorColumn;
    cursor.block = (vga.cursorEnd & 0x1F) - (vga.cursorStart & 0x1F) >= 7;
    return cursor;
}

void TerminalFrontEnd::Finish() {
    CatchUp();
    // The palette goes back to the terminal's own colours: the screen that stays is drawn again
    // in direct colours first, so that it keeps the adapter's.
    if (writer_.PaletteEntriesSet() != 0 && drawn_ && !tooSmall_) {
        AnsiWriter direct(directColours_, probe_.answers().synchronized);
        uint64_t frame = LatestRetrace(pc_.Now());
        terminal_.Write(
            direct.Frame(look_.cells(), CellSet::All(), TextColoursOf(pc_.vga()), CursorOf(frame)));
    }
    terminal_.Restore(tooSmall_ ? 0 : pc_.vga().cursorRow);
}

}  // namespace host
