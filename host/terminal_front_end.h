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
#include "machine/emulated/pc.h"

namespace host {

class TerminalFrontEnd {
public:
    TerminalFrontEnd(Terminal& terminal, emulated::Pc& pc, ColourDepth depth);

    // Clears the terminal and draws the screen as it is.
    void Start();
    // The real clock's waiter: reads and decodes input until the deadline.
    void WaitUntil(std::chrono::steady_clock::time_point deadline);
    // The frame listener: draws what changed since the last frame.
    void Present(uint64_t frame);
    // Draws the last frame and gives the terminal back, the prompt below the program's cursor.
    void Finish();

private:
    void HandleSignals();
    void CheckSize();
    void Send(const std::string& bytes);
    void Deliver();

    Terminal& terminal_;
    emulated::Pc& pc_;
    AnsiWriter writer_;
    GlyphMap glyphs_;
    KeyDecoder decoder_;
    std::vector<KeyEvent> keys_;
    CellLook cells_[kCells];
    bool tooSmall_ = false;
    std::chrono::steady_clock::time_point lastInput_;
};

}  // namespace host
