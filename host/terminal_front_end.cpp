#include "host/terminal_front_end.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

namespace host {
namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

TerminalFrontEnd::TerminalFrontEnd(Terminal& terminal, emulated::Pc& pc,
                                   const emulated::RealClock& clock, ColourDepth depth)
    : terminal_(terminal), pc_(pc), clock_(clock), writer_(depth) {}

void TerminalFrontEnd::Send(const std::string& bytes) {
    // A terminal that takes no more output is gone: end as on a hang-up.
    if (!terminal_.Write(bytes)) raise(SIGHUP);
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
        Send(clear + notice);
    } else {
        Send(clear);
    }
    tooSmall_ = small;
    writer_.Invalidate();
    drawn_ = false;
}

void TerminalFrontEnd::Start() {
    CheckSize();
    Present(pc_.Frame());
}

void TerminalFrontEnd::HandleSignals() {
    if (Terminal::TakeInterrupt()) pc_.keyboard().PressCtrlBreak();
    if (Terminal::TakeResize()) CheckSize();
}

void TerminalFrontEnd::Deliver() {
    for (const KeyEvent& key : keys_) {
        if (key.ctrlBreak) {
            pc_.keyboard().PressCtrlBreak();
        } else {
            pc_.keyboard().buffer().Push(uint16_t(key.scan << 8 | key.character));
        }
    }
    keys_.clear();
}

void TerminalFrontEnd::WaitUntil(Clock::time_point deadline) {
    const auto escTimeout = std::chrono::milliseconds(KeyDecoder::kEscTimeoutMilliseconds);
    for (;;) {
        HandleSignals();
        Clock::time_point now = Clock::now();
        if (decoder_.Pending() && now >= lastInput_ + escTimeout) {
            decoder_.Timeout(keys_);
            Deliver();
        }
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
        if (decoder_.Pending() && lastInput_ + escTimeout < until) until = lastInput_ + escTimeout;
        auto wait = std::chrono::duration_cast<std::chrono::nanoseconds>(until - now).count();
        if (wait < 0) wait = 0;
        struct timespec timeout = {time_t(wait / 1000000000), long(wait % 1000000000)};
        struct pollfd input = {terminal_.Descriptor(), POLLIN, 0};
        int ready = ppoll(&input, 1, &timeout, nullptr);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) continue;
        uint8_t bytes[256];
        ssize_t n = read(terminal_.Descriptor(), bytes, sizeof bytes);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) {
            raise(SIGHUP);  // the terminal hung up
            continue;
        }
        lastInput_ = Clock::now();
        decoder_.Feed(bytes, size_t(n), keys_);
        Deliver();
    }
}

void TerminalFrontEnd::Present(uint64_t frame) {
    HandleSignals();
    presented_ = frame;
    const emulated::VgaAdapter& vga = pc_.vga();
    terminal_.SetPromptRow(tooSmall_ ? 0 : vga.cursorRow);
    if (tooSmall_) return;
    Inputs inputs;
    memset(&inputs, 0, sizeof inputs);
    memcpy(inputs.text, vga.TextMemory(), sizeof inputs.text);
    for (int i = 0; i < 256; ++i) inputs.dac[i] = vga.Dac(uint8_t(i));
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
    std::string bytes = writer_.Frame(cells_, cursor);
    if (!bytes.empty()) Send(bytes);
}

void TerminalFrontEnd::Finish() {
    Present(pc_.Frame());
    terminal_.Restore(tooSmall_ ? 0 : pc_.vga().cursorRow);
}

}  // namespace host
