// The controlling terminal: raw mode, its size, and giving it back exactly as it was, also when
// the process is stopped by a signal.
#pragma once

#include <string>

namespace host {

class Terminal {
  public:
    // Opens the controlling terminal; false when the process has none.
    bool Open();
    // Saves the settings, switches to raw mode (no echo, no line editing, no signals from keys,
    // no output processing) and installs the signal handlers: SIGTERM, SIGHUP and the crash
    // signals give the terminal back and then take their default course.
    void EnterRawMode();
    // Puts back the saved settings, the default colours and a visible cursor, with the cursor at
    // the start of the line below `row` (from 0), where the shell's prompt then comes.
    void Restore(int row);
    // Where Restore, also from a signal, puts the prompt.
    void SetPromptRow(int row);

    int Descriptor() const;
    // Columns and rows; false when the terminal does not say.
    bool Size(int* columns, int* rows) const;
    // Writes all of the bytes; false when the terminal is gone.
    bool Write(const std::string& bytes);

    // SIGINT and SIGWINCH, noted by their handlers and taken here.
    static bool TakeInterrupt();
    static bool TakeResize();
};

}  // namespace host
