// What the benches' pseudo-terminals answer to the terminal front end's questions at start, as a
// terminal does: each OSC 4 query with the entry's colour (where it has a palette, whose entries
// take the changes sent), DECRQSS with no cursor style, DECRQM with mode 2026 known and reset,
// DA1 with a VT220's attributes, and nothing to XTVERSION. After the last DA1 of the start (two
// where the palette check follows), only the DA1 queries that go with the output are answered,
// each as it comes.
#pragma once

#include <stddef.h>
#include <stdlib.h>

#include <map>
#include <string>

namespace bench {

class TerminalReplies {
  public:
    explicit TerminalReplies(bool palette) : palette_(palette) {}

    // The replies to more of the program's output.
    std::string To(const std::string& more) {
        unread_ += more;
        std::string replies;
        size_t at = 0;
        for (;;) {
            at = unread_.find('\x1b', at);
            if (at == std::string::npos) {
                unread_.clear();
                break;
            }
            size_t end = at + 1 < unread_.size() ? Sequence(unread_, at, &replies) : at;
            if (end == std::string::npos || end == at) {
                unread_.erase(0, at);  // a sequence begun, for the next read
                break;
            }
            at = end;
        }
        return replies;
    }

  private:
    // Answers the sequence at `at`; returns where it ends, npos while it is not whole.
    size_t Sequence(const std::string& output, size_t at, std::string* replies) {
        char kind = output[at + 1];
        if (kind == ']' || kind == 'P') {
            size_t end = output.find("\x1b\\", at);
            if (end == std::string::npos) return end;
            std::string body = output.substr(at + 2, end - at - 2);
            if (StartAnswered()) return end + 2;
            if (body == "$q q") *replies += "\x1bP0$r\x1b\\";
            if (kind == ']' && palette_ && body.rfind("4;", 0) == 0) Palette(body, replies);
            return end + 2;
        }
        if (kind != '[') return at + 2;
        size_t end = at + 2;
        while (end < output.size() && !(output[end] >= 0x40 && output[end] <= 0x7E)) ++end;
        if (end >= output.size()) return std::string::npos;
        std::string sequence = output.substr(at + 2, end + 1 - at - 2);
        if (sequence == "c") {
            *replies += "\x1b[?62;22c";
            ++da1Replies_;
        } else if (sequence == "?2026$p" && !StartAnswered()) {
            *replies += "\x1b[?2026;2$y";
        }
        return end + 1;
    }

    // OSC 4 ; entry ; colour-or-? ...
    void Palette(const std::string& body, std::string* replies) {
        for (size_t at = 2; at < body.size();) {
            size_t semicolon = body.find(';', at);
            if (semicolon == std::string::npos) return;
            size_t end = body.find(';', semicolon + 1);
            if (end == std::string::npos) end = body.size();
            int entry = atoi(body.c_str() + at);
            std::string value = body.substr(semicolon + 1, end - semicolon - 1);
            if (value == "?") {
                std::string colour = colours_.count(entry) ? colours_[entry] : "rgb:00/00/00";
                *replies += "\x1b]4;" + std::to_string(entry) + ";" + colour + "\x1b\\";
            } else {
                colours_[entry] = value;
            }
            at = end + 1;
        }
    }

    // The start's questions are answered.
    bool StartAnswered() const { return da1Replies_ >= (palette_ ? 2 : 1); }

    bool palette_;
    std::string unread_;  // the output from a sequence begun on
    int da1Replies_ = 0;
    std::map<int, std::string> colours_;
};

}  // namespace bench
