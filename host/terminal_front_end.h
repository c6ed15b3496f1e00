// The emulated PC shown in a terminal: frames drawn at the retraces, terminal input read while
// the program waits and typed into the keyboard buffer.
#pragma once

#include <stdint.h>

#include <chrono>
#include <vector>

#include "host/ansi_writer.h"
#include "host/glyph_map.h"
#include "host/key_decoder.h"
#include "host/screen_look.h"
#include "host/terminal.h"
#include "machine/emulated/clock.h"
#include "machine/emulated/pc.h"

namespace host {

class TerminalFrontEnd {
  public:
    // clock: the PC's real clock, whose waits this front end spends.
    TerminalFrontEnd(Terminal& terminal, emulated::Pc& pc, const emulated::RealClock& clock,
                     ColourDepth depth);

    // Clears the terminal and draws the screen as it is.
    void Start();
    // The real clock's waiter: reads and decodes input until the deadline, and draws the
    // frames whose retraces start meanwhile (a long delay still shows blinking and resizes).
    void WaitUntil(std::chrono::steady_clock::time_point deadline);
    // The frame listener: draws what changed since the last frame.
    void Present(uint64_t frame);
    // Draws the last frame and gives the terminal back, the prompt below the program's cursor.
    void Finish();

  private:
    // What a frame is drawn from, but the font: when none of it changed, neither did the frame.
    struct Inputs {
        uint8_t text[2 * kCells];
        emulated::Rgb dac[256];
        uint8_t cursor[4];  // row, column, start and end line
        bool textBlinkOn, cursorBlinkOn;
    };

    void HandleSignals();
    void CheckSize();
    void Send(const std::string& bytes);
    void Deliver();

    Terminal& terminal_;
    emulated::Pc& pc_;
    const emulated::RealClock& clock_;
    AnsiWriter writer_;
    GlyphMap glyphs_;
    KeyDecoder decoder_;
    std::vector<KeyEvent> keys_;
    CellLook cells_[kCells];
    Inputs inputs_ = {};
    bool drawn_ = false;
    uint64_t presented_ = 0;  // the last frame presented
    bool tooSmall_ = false;
    std::chrono::steady_clock::time_point lastInput_;
};

}  // namespace host
