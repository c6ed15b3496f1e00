#include "host/terminal_answers.h"

#include <stdlib.h>

namespace host {
namespace {

// Longer than any answer: a sequence that grows past it is typed input.
constexpr size_t kLongestAnswer = 128;

bool StartsWith(const std::string& text, const char* start) { return text.rfind(start, 0) == 0; }

}  // namespace

const char kTerminalQueries[] =
    "\x1b]4;0;?\x1b\\"  // OSC 4: colour 0 of the palette
    "\x1bP$q q\x1b\\"   // DECRQSS: the cursor style (DECSCUSR)
    "\x1b[?2026$p"      // DECRQM: synchronized output
    "\x1b[c";           // DA1

void AnswerReader::Feed(const uint8_t* bytes, size_t count, std::string* typed) {
    for (size_t i = 0; i < count; ++i) {
        char byte = char(bytes[i]);
        if (sequence_.empty()) {
            if (byte == '\x1b') {
                sequence_ = byte;
            } else {
                *typed += byte;
            }
            continue;
        }
        sequence_ += byte;
        Sequence(typed);
    }
}

void AnswerReader::Finish(std::string* typed) {
    *typed += sequence_;
    sequence_.clear();
}

// Looks at the sequence begun so far: an answer when it is one and complete, typed input when it
// cannot become one, else more is to come.
void AnswerReader::Sequence(std::string* typed) {
    const std::string& s = sequence_;
    char introducer = s[1];
    if (introducer != ']' && introducer != 'P' && introducer != '[') {
        Finish(typed);  // Esc and a key: Alt with it, or the Esc key
        return;
    }
    if (s.size() > kLongestAnswer) {
        Finish(typed);
        return;
    }
    char last = s.back();
    if (introducer == '[') {
        if (s.size() == 2 || last < 0x40 || last > 0x7E) return;
        if (last == 'c' && StartsWith(s, "\x1b[?")) {
            answers_.complete = true;
        } else if (last == 'y' && StartsWith(s, "\x1b[?2026;")) {
            int state = atoi(s.c_str() + 8);
            answers_.synchronized = state == 1 || state == 2;
        } else {
            *typed += s;  // a key's sequence
        }
        sequence_.clear();
        return;
    }
    // OSC and DCS end with ST (Esc \); an OSC may end with BEL.
    bool bell = introducer == ']' && last == '\x07';
    bool stringTerminator = s.size() >= 4 && last == '\\' && s[s.size() - 2] == '\x1b';
    if (!bell && !stringTerminator) return;
    std::string body = s.substr(2, s.size() - 2 - (bell ? 1 : 2));
    if (introducer == ']') {
        if (StartsWith(body, "4;")) answers_.palette = true;
    } else if (StartsWith(body, ">|")) {
        answers_.refreshAfterPaletteChange = StartsWith(body, ">|XTerm(");
    } else if (body.size() >= 3 && body.compare(1, 2, "$r") == 0 && body.size() >= 5 &&
               body.compare(body.size() - 2, 2, " q") == 0) {
        // DCS Ps $ r Pt ST, Pt being "N SP q" for DECSCUSR N.
        answers_.cursorStyle = atoi(body.c_str() + 3);
    }
    sequence_.clear();
}

}  // namespace host
