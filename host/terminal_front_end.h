// The emulated PC shown in a terminal: frames drawn at the retraces, the bells rung, and the
// terminal's input read only when the program reads a key, so that input a program only asks
// about (BIOS function 01h) stays in the terminal for whatever runs next.
#pragma once

#include <stdint.h>

#include <chrono>
#include <string>
#include <vector>

#include "host/ansi_writer.h"
#include "host/glyph_map.h"
#include "host/key_decoder.h"
#include "host/screen_look.h"
#include "host/terminal.h"
#include "machine/emulated/clock.h"
#include "machine/emulated/keyboard_bios.h"
#include "machine/emulated/pc.h"

namespace host {

class TerminalFrontEnd : public emulated::KeySource {
  public:
    // clock: the PC's real clock, whose waits this front end spends; answers: what the terminal
    // said of itself.
    TerminalFrontEnd(Terminal& terminal, emulated::Pc& pc, const emulated::RealClock& clock,
                     ColourMode colours, const TerminalAnswers& answers);

    // Clears the terminal and draws the screen as it is; typed: what came in before, which the
    // keyboard gets.
    void Start(const std::string& typed);
    // The real clock's waiter: sleeps until the deadline, and draws the frames whose retraces
    // start meanwhile (a long delay still shows blinking and resizes).
    void WaitUntil(std::chrono::steady_clock::time_point deadline);
    // The frame listener: draws what changed since the last frame.
    void Present(uint64_t frame);
    // Draws the last frame and gives the terminal back, the prompt below the program's cursor.
    void Finish();

    // The keyboard's source: the terminal's input, held while the window is too small to show
    // the screen.
    bool InputWaiting() override;
    void TakeInput() override;

  private:
    // What a frame is drawn from, but the font: when none of it changed, neither did the frame.
    struct Inputs {
        uint8_t text[2 * kCells];
        TextColours colours;
        uint8_t cursor[4];  // row, column, start and end line
        bool textBlinkOn, cursorBlinkOn;
    };

    void HandleSignals();
    void CheckSize();
    void RingBells();
    void Type(const std::string& bytes);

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
    unsigned bells_ = 0;  // the BIOS's bells rung so far
    std::chrono::steady_clock::time_point lastInput_;
};

}  // namespace host
