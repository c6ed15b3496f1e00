#include "host/terminal_front_end.h"

#include <errno.h>
#include <poll.h>
#include <stdio.h>
#include <string.h>

namespace host {
namespace {

using Clock = std::chrono::steady_clock;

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
    Present(pc_.Frame());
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

bool TerminalFrontEnd::InputWaiting() {
    HandleSignals();
    if (tooSmall_) return false;
    return decoder_.Pending() || terminal_.InputWaiting();
}

void TerminalFrontEnd::TakeInput() {
    HandleSignals();
    if (tooSmall_) return;
    Type(terminal_.Read());
}

void TerminalFrontEnd::WaitUntil(Clock::time_point deadline) {
    for (;;) {
        HandleSignals();
        RingBells();
        Clock::time_point now = Clock::now();
        Clock::time_point retrace =
            clock_.RealTime(emulated::VgaAdapter::RetraceStartOfFrame(presented_ + 1));
        if (now >= retrace) {
            uint64_t frame = presented_ + 1;
            while (clock_.RealTime(emulated::VgaAdapter::RetraceStartOfFrame(frame + 1)) <= now) {
                ++frame;
            }
            Present(frame);
            continue;
        }
        if (now >= deadline) return;
        Clock::time_point until = deadline < retrace ? deadline : retrace;
        auto wait = std::chrono::duration_cast<std::chrono::nanoseconds>(until - now).count();
        struct timespec timeout = {time_t(wait / 1000000000), long(wait % 1000000000)};
        // Signals end the sleep early (EINTR) and are taken at the top.
        ppoll(nullptr, 0, &timeout, nullptr);
    }
}

void TerminalFrontEnd::Present(uint64_t frame) {
    HandleSignals();
    RingBells();
    presented_ = frame;
    const emulated::VgaAdapter& vga = pc_.vga();
    terminal_.SetPromptRow(tooSmall_ ? 0 : vga.cursorRow);
    if (tooSmall_) return;
    Inputs inputs;
    memset(&inputs, 0, sizeof inputs);
    memcpy(inputs.text, vga.TextMemory(), sizeof inputs.text);
    inputs.colours = TextColoursOf(vga);
    const uint8_t cursorRegisters[4] = {vga.cursorRow, vga.cursorColumn, vga.cursorStart,
                                        vga.cursorEnd};
    memcpy(inputs.cursor, cursorRegisters, sizeof inputs.cursor);
    inputs.textBlinkOn = TextBlinkOn(frame);
    inputs.cursorBlinkOn = CursorBlinkOn(frame);
    bool fontChanged = glyphs_.Update(vga.Font());
    if (drawn_ && !fontChanged && memcmp(&inputs, &inputs_, sizeof inputs) == 0) return;
    inputs_ = inputs;
    drawn_ = true;
    ResolveScreen(vga, glyphs_, frame, cells_);
    CursorLook cursor;
    cursor.shown = vga.CursorVisible() && CursorBlinkOn(frame) && vga.cursorRow < kRows &&
                   vga.cursorColumn < kColumns;
    cursor.row = vga.cursorRow;
    cursor.column = vga.cursorColumn;
    cursor.block = (vga.cursorEnd & 0x1F) - (vga.cursorStart & 0x1F) >= 7;
    std::string bytes = writer_.Frame(cells_, inputs.colours, cursor);
    if (writer_.CursorShapeSet()) terminal_.NoteCursorShapeSet();
    if (!bytes.empty()) terminal_.Write(bytes);
}

void TerminalFrontEnd::Finish() {
    Present(pc_.Frame());
    terminal_.Restore(tooSmall_ ? 0 : pc_.vga().cursorRow);
}

}  // namespace host
