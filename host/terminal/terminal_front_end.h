// The emulated PC shown in a terminal: frames drawn at the retraces that show something new, the
// bells rung, and the terminal's input read as it comes and held until the program reads a key,
// so that input a program only asks about (BIOS function 01h) goes back into the terminal at the
// end for whatever runs next. The terminal is never waited for while the program runs: frames
// that come while it is behind are drawn as one once it has caught up.
//
// The emulated time runs ahead of the real time, by up to RealClock::kMaxAhead: the real time
// catches up where something is to be seen at its time (a frame that shows a change, the end), so
// that a program's busy-waits on the retrace wake the process only when the screen changes, as a
// pulse step or a blink does.
#pragma once

#include <stdint.h>

#include <chrono>
#include <string>
#include <vector>

#include "host/common/glyph_map.h"
#include "host/common/key_decoder.h"
#include "host/common/screen_look.h"
#include "host/terminal/ansi_writer.h"
#include "host/terminal/terminal.h"
#include "host/terminal/terminal_answers.h"
#include "machine/emulated/clock.h"
#include "machine/emulated/keyboard_bios.h"
#include "machine/emulated/pc.h"

namespace host {

class TerminalFrontEnd : public emulated::KeySource {
  public:
    // clock: the PC's real clock, whose waits this front end spends; colours: the direct
    // colours that the terminal shows, for when its palette cannot be set.
    TerminalFrontEnd(Terminal& terminal, emulated::Pc& pc, const emulated::RealClock& clock,
                     ColourMode colours);

    // Asks the terminal about itself and waits until the probe is settled; the keys typed
    // meanwhile are held for the program. What it answered chooses the colours, and whether
    // device attributes queries pace the output.
    void Probe();
    // Clears the terminal and draws the screen as it is.
    void Start();
    // The real clock's waiter: lets the emulated time run ahead, or sleeps until the deadline
    // once it is more than RealClock::kMaxAhead away.
    void WaitUntil(std::chrono::steady_clock::time_point deadline);
    // The frame listener: draws what the frame shows anew, at the real time of its retrace.
    void Present(uint64_t frame);
    // Draws the last frame, waits until the terminal has taken it (after a Ctrl+Break a quarter
    // of a second at most, and no longer once one comes meanwhile) and gives the terminal back,
    // the prompt below the program's cursor.
    void Finish();

    // The keyboard's source: the keys decoded from the terminal's input as it came, the
    // terminal's replies taken out of it. While the window is too small to show the
    // screen, none waits: Ctrl+C is Ctrl+Break there, and other keys are dropped with the bell.
    bool InputWaiting() override;
    void TakeInput() override;

    // The input held for the program, at most this much; more waits in the terminal.
    static constexpr size_t kHeldInput = 4096;

  private:
    using TimePoint = std::chrono::steady_clock::time_point;

    // What of the frame differs from the frame drawn last: the cursor's blink is none of it, as
    // the terminal blinks the cursor itself.
    static constexpr unsigned kShownChanges = ~unsigned(kCursorBlinkChanged);
    // The next frame after this one whose blink phase changes what the screen drawn shows; 0
    // for none.
    uint64_t NextBlink(uint64_t frame) const;

    // Sleeps until then, drawing the blinks and a redraw after a resize on the way.
    void SleepUntil(TimePoint until);
    // The real time catches up with the emulated time, and the screen shows what it holds.
    void CatchUp();
    // Draws the frame if it differs from the last one drawn.
    void Draw(uint64_t frame);
    void HandleSignals();
    // Empties the keyboard buffer and the keys held, and presses Ctrl+Break.
    void PressCtrlBreak();
    // Reads the input that waits and decodes it.
    void ReadInput();
    // Feeds the key decoder: the keys it makes of the bytes are held for the program with the
    // bytes they came as (or dropped while the window is too small), and its replies taken.
    void Decode(const std::string& bytes);
    // The Esc timeout: what was begun is whatever a pause makes of it.
    void TimeOut();
    // After the decoder took a byte: the bytes begun go to the keys held when keys came of them.
    void Hold(size_t keysBefore);
    // The replies that came with the input: the answers to the queries that pace the output
    // counted, the others taken by the probe, and what they may still change applied. False
    // when none came.
    bool TakeReplies();
    // Waits while the terminal is behind, drawing a frame owed once it has caught up, until
    // giveUp (made now by a Ctrl+Break meanwhile).
    void WaitForTerminal(TimePoint& giveUp);
    void CheckSize();
    void RingBells();
    // The cursor as the screen shows it; the terminal blinks it.
    CursorLook CursorOf() const;

    Terminal& terminal_;
    emulated::Pc& pc_;
    const emulated::RealClock& clock_;
    ColourMode directColours_;
    AnsiWriter writer_;
    TerminalProbe probe_;
    GlyphMap glyphs_;
    KeyDecoder decoder_;
    std::vector<KeyEvent> keys_;  // the keys held for the program
    std::string held_;            // the bytes they came as, for the shell if they are not taken
    std::string begun_;           // the bytes of the key or reply begun
    ScreenLook look_;
    FrameInputs inputs_ = {};  // what the frame drawn last was drawn from
    bool blinking_ = false;    // whether a cell of the text drawn blinks
    bool drawn_ = false;
    bool owed_ = false;  // a frame not drawn, as the terminal was behind
    TimePoint owedSince_;
    // How long a terminal that reads takes to answer a query, here or over a network.
    static constexpr std::chrono::milliseconds kAnswerTime{50};
    bool tooSmall_ = false;
    bool askedForSize_ = false;
    bool broken_ = false;  // a Ctrl+Break was pressed
    unsigned bells_ = 0;   // the BIOS's bells rung so far
    std::chrono::steady_clock::time_point lastInput_;
};

}  // namespace host
