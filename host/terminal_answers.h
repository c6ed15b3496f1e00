// What a terminal answers about itself at start: whether it has a palette that can be set (it
// answers an OSC 4 colour query), its cursor style (DECRQSS for DECSCUSR), whether it knows
// synchronized output (DECRQM for mode 2026), its name and version (XTVERSION), and its primary
// device attributes (DA1), which every terminal answers and which are asked last, so that their
// answer ends the wait.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>

namespace host {

// The queries, in the order of their answers.
extern const char kTerminalQueries[];

struct TerminalAnswers {
    bool palette = false;       // an OSC 4 answer came
    int cursorStyle = -1;       // DECSCUSR's parameter as answered; -1 when none came
    bool synchronized = false;  // mode 2026 is known to the terminal (set or reset)
    // xterm draws text once and shows a palette change only where it draws again: it is to be
    // told to refresh its window after one. (The others draw from their palette.)
    bool refreshAfterPaletteChange = false;
    bool complete = false;  // the DA1 answer came: no more answers will
};

// Takes the answers out of what the terminal sends; the rest is what was typed meanwhile.
class AnswerReader {
  public:
    // Appends to typed the bytes that are no part of an answer.
    void Feed(const uint8_t* bytes, size_t count, std::string* typed);
    // An answer begun and not ended is typed input after all.
    void Finish(std::string* typed);
    const TerminalAnswers& answers() const { return answers_; }

  private:
    void Sequence(std::string* typed);

    std::string sequence_;  // an escape sequence begun, from its Esc
    TerminalAnswers answers_;
};

}  // namespace host
