// The controlling terminal: raw mode, its size, its answers about itself, and giving it back
// exactly as it was — settings, colours, palette, cursor and its style — on every way of ending,
// every signal whose default ends the process included, and around a stop (Ctrl+Z).
//
// In raw mode the kernel still turns two keys into signals: Ctrl+\ (VQUIT) into SIGQUIT, which
// the program takes as Ctrl+Break (also where SIGQUIT was ignored at start: only one sent from
// outside is then ignored), and Ctrl+Z (VSUSP) into SIGTSTP, which stops it; Ctrl+C (VINTR) is
// an ordinary key.
#pragma once

#include <string>

#include "host/terminal/terminal_answers.h"

namespace host {

class Terminal {
  public:
    // Opens the controlling terminal; false when the process has none.
    bool Open();
    // Saves the settings, switches to raw mode and installs the signal handlers. Signals that
    // were ignored at start stay ignored (SIGQUIT from outside: Ctrl+\ is still Ctrl+Break);
    // SIGXFSZ is ignored, so that a file grown past its limit is a short write.
    void EnterRawMode();
    // For a terminal that answers the device attributes query: from now on one goes with the
    // output, every kilobyte or so, and the terminal is behind until it has answered it, so that
    // what waits in the link (a pseudo-terminal's buffer, an ssh connection) stays small and a
    // frame drawn now shows soon.
    void QueryWithOutput();
    // The terminal answered a device attributes query (the key decoder took the answer out of
    // the input): true when the answer is to one sent with the output.
    bool TakeQueryAnswer();
    // What the hand-back puts back besides the settings: the cursor style that the terminal
    // answered (-1: none came, the terminal's default is sent), and the palette entries set, each
    // to the colour the terminal answered for it (OSC 4, which every terminal with a palette
    // that can be set takes; not all of them take OSC 104).
    void SetCursorStyleToRestore(int style);
    void NoteCursorShapeSet();
    void SetPaletteToRestore(const std::string (&colours)[kTerminalColours]);
    void NotePaletteEntriesSet(unsigned entries);
    // Puts back the saved settings, the default colours, the palette, the cursor's style and a
    // visible cursor, with the cursor at the start of the line below `row` (from 0), where the
    // shell's prompt then comes. What the terminal has not taken of the output when it has
    // taken nothing more for a quarter of a second is dropped. leftForTheShell, the input read that
    // the program did not take, and the input still unread wait in the terminal for the shell, but
    // the control codes that it or the line discipline would take for an end of input, an
    // interrupt, a suspend or a quit (and the input still unread only where no answer to a query
    // is owed, as it may bring one).
    void Restore(int row, std::string leftForTheShell);
    // Where Restore, also from a signal, puts the prompt.
    void SetPromptRow(int row);
    // Ends the program as SIGHUP does, for a terminal that is gone (a read or write gave EOF or
    // EIO), also when SIGHUP is blocked or ignored.
    [[noreturn]] static void HangUp();

    int Descriptor() const;
    // Columns and rows; false when the terminal does not say.
    bool Size(int* columns, int* rows) const;
    // Queues the bytes and writes what the terminal takes of the queue now, without waiting; on
    // a terminal that is gone, ends as HangUp does.
    void Write(const std::string& bytes);
    // Writes more of the queue, without waiting.
    void Flush();
    // Whether bytes wait in the queue.
    bool Writing() const;
    // Whether the terminal is behind: bytes wait in the queue, or a query sent with the output is
    // not yet answered (and was sent less than two seconds ago, or answered since).
    bool Behind();
    // Whether input waits, without reading it.
    bool InputWaiting() const;
    // Reads what waits, without waiting (and first what a hand-back kept of it); ends as HangUp
    // does on a terminal that is gone.
    std::string Read();

    // SIGINT and SIGQUIT (Ctrl+Break), SIGWINCH, and a continue after a stop, noted by their
    // handlers and taken here.
    static bool TakeInterrupt();
    static bool TakeResize();
    static bool TakeContinue();
    // After a continue: raw mode again, with the settings found now saved to give back. Stops
    // again, by the kernel's job control, while the process is in the background.
    void Resume();
};

}  // namespace host
