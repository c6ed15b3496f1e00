#include "host/terminal/terminal_answers.h"

#include <ctype.h>
#include <stdlib.h>

namespace host {
namespace {

using Kind = TerminalReply::Kind;

bool StartsWith(const std::string& text, const char* start) { return text.rfind(start, 0) == 0; }

// The palette check: two entries changed in one OSC 4 to colours that no terminal's palette has
// (asked back, they show whether the change took, and whether both of it did).
struct CheckedEntry {
    int entry;
    const char* colour;
    uint8_t r, g, b;
};
const CheckedEntry kChecked[2] = {{13, "rgb:12/34/56", 0x12, 0x34, 0x56},
                                  {14, "rgb:65/43/21", 0x65, 0x43, 0x21}};

// A colour as X11 writes it, "rgb:" and three components of 1 to 4 hex digits, scaled to 8 bits;
// false for any other text.
bool ParseColour(const std::string& text, uint8_t rgb[3]) {
    if (!StartsWith(text, "rgb:")) return false;
    size_t at = 4;
    for (int c = 0; c < 3; ++c) {
        size_t digits = 0;
        unsigned value = 0;
        for (; at < text.size() && isxdigit(static_cast<unsigned char>(text[at])); ++at) {
            char d = char(tolower(text[at]));
            value = value * 16 + unsigned(d <= '9' ? d - '0' : d - 'a' + 10);
            if (++digits > 4) return false;
        }
        if (digits == 0) return false;
        unsigned full = (1u << (4 * digits)) - 1;
        rgb[c] = uint8_t((value * 255 + full / 2) / full);
        if (c < 2 && (at >= text.size() || text[at++] != '/')) return false;
    }
    return at == text.size();
}

bool Near(uint8_t a, uint8_t b) { return a + 1 >= b && b + 1 >= a; }

}  // namespace

bool IsDeviceAttributes(const TerminalReply& reply) {
    return reply.kind == Kind::kCsi && StartsWith(reply.text, "?") && reply.text.back() == 'c';
}

constexpr std::chrono::milliseconds TerminalProbe::kDeadline;
constexpr std::chrono::milliseconds TerminalProbe::kQuiet;
constexpr std::chrono::milliseconds TerminalProbe::kLateReplies;

std::string TerminalProbe::Start(TimePoint now) {
    start_ = lastReply_ = now;
    std::string queries;
    for (int entry = 0; entry < kTerminalColours; ++entry)
        queries += "\x1b]4;" + std::to_string(entry) + ";?\x1b\\";
    queries +=
        "\x1b]4;255;?\x1b\\"  // the last of the 256-colour palette's
        "\x1b[>q"             // XTVERSION
        "\x1bP$q q\x1b\\"     // DECRQSS: the cursor style (DECSCUSR)
        "\x1b[?2026$p"        // DECRQM: synchronized output
        "\x1b[c";             // DA1
    return queries;
}

bool TerminalProbe::ChecksIn() const { return checkAnswers_ == 3; }

std::string TerminalProbe::Take(const TerminalReply& reply, TimePoint now) {
    lastReply_ = now;
    const std::string& text = reply.text;
    if (IsDeviceAttributes(reply)) {
        ++da1Replies_;
        return "";
    }
    if (da1Replies_ == 0) answeredBeforeDa1_ = true;
    if (reply.kind == Kind::kCsi) {
        if (StartsWith(text, "?2026;") && text.size() > 8 &&
            text.compare(text.size() - 2, 2, "$y") == 0) {
            int state = atoi(text.c_str() + 6);
            answers_.synchronized = state == 1 || state == 2;
        }
        return "";
    }
    if (reply.kind == Kind::kDcs) {
        if (StartsWith(text, ">|")) {
            answers_.refreshAfterPaletteChange = StartsWith(text, ">|XTerm(");
        } else if (StartsWith(text, "1$r") && text.size() >= 5 &&
                   text.compare(text.size() - 2, 2, " q") == 0) {
            // DCS 1 $ r Ps SP q ST: the style as DECSCUSR sets it, 0 to 6; any other answer is
            // none.
            std::string style = text.substr(3, text.size() - 5);
            bool digit = style.size() == 1 && style[0] >= '0' && style[0] <= '6';
            answers_.cursorStyle = digit ? style[0] - '0' : -1;
        }
        return "";
    }
    // OSC 4 ; entry ; colour
    if (settled_ || !StartsWith(text, "4;")) return "";
    size_t semicolon = text.find(';', 2);
    if (semicolon == std::string::npos || semicolon == 2 || semicolon > 5) return "";
    int entry = atoi(text.c_str() + 2);
    std::string colour = text.substr(semicolon + 1);
    uint8_t rgb[3];
    if (!ParseColour(colour, rgb)) return "";
    if (entry == 255) answers_.colours256 = true;
    if (entry < 0 || entry >= kTerminalColours) return "";
    if (!checkSent_) {
        answers_.colours[entry] = colour;
        colourAnswers_ |= 1u << entry;
        if (!ColoursIn()) return "";
        // Every colour is in: change two entries in one OSC 4, ask them back, put them back.
        checkSent_ = true;
        std::string check = "\x1b]4";
        for (const CheckedEntry& c : kChecked)
            check += ";" + std::to_string(c.entry) + ";" + c.colour;
        check += "\x1b\\";
        for (const CheckedEntry& c : kChecked)
            check += "\x1b]4;" + std::to_string(c.entry) + ";?\x1b\\";
        for (const CheckedEntry& c : kChecked)
            check +=
                "\x1b]4;" + std::to_string(c.entry) + ";" + answers_.colours[c.entry] + "\x1b\\";
        return check + "\x1b[c";
    }
    for (int i = 0; i < 2; ++i) {
        const CheckedEntry& c = kChecked[i];
        if (entry != c.entry || (checkAnswers_ & 1u << i)) continue;
        checkAnswers_ |= 1u << i;
        if (Near(rgb[0], c.r) && Near(rgb[1], c.g) && Near(rgb[2], c.b)) checkShown_ |= 1u << i;
    }
    return "";
}

bool TerminalProbe::Settled(TimePoint now) const {
    if (settled_ || now >= start_ + kDeadline) return true;
    if (da1Replies_ == 0) return false;
    if (InOrder()) return da1Replies_ >= Da1Expected();
    // DA1 came first: the rest may still be on its way from another terminal.
    bool coloursBegun = colourAnswers_ != 0 && !ColoursIn();
    return now >= lastReply_ + kQuiet && !coloursBegun && !(checkSent_ && !ChecksIn());
}

TerminalProbe::TimePoint TerminalProbe::SettledBy() const {
    TimePoint by = start_ + kDeadline;
    if (da1Replies_ > 0 && !InOrder() && lastReply_ + kQuiet < by) by = lastReply_ + kQuiet;
    return by;
}

void TerminalProbe::Settle() {
    if (settled_) return;
    settled_ = true;
    answers_.deviceAttributes = da1Replies_ >= Da1Expected();
    answers_.palette = ColoursIn() && (checkShown_ & 1) != 0;
    answers_.paletteChangesTogether = answers_.palette && checkShown_ == 3;
    if (!ColoursIn()) {
        for (std::string& colour : answers_.colours) colour.clear();
    }
}

bool TerminalProbe::Awaiting(TimePoint now) const {
    if (now >= start_ + kLateReplies) return false;
    return !(InOrder() && da1Replies_ >= Da1Expected());
}

}  // namespace host
