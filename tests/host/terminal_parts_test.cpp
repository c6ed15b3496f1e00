// What a terminal is found to be: its terminfo entry, COLORTERM and the locale; and its answers
// to the queries at start, taken out of what was typed meanwhile.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "host/common/key_decoder.h"
#include "host/terminal/locale_character_set.h"
#include "host/terminal/terminal_answers.h"
#include "host/terminal/terminal_capabilities.h"

namespace {

using host::CapabilitiesOf;
using host::ColourMode;

// Writes each key word as four hex digits with a space between, so a mismatch can be read in the
// test's output: "a", Enter and Up give "1E61 1C0D 4800".
std::string KeysText(const std::vector<host::KeyEvent>& keys) {
    std::string text;
    for (const host::KeyEvent& k : keys) {
        char pair[8];
        snprintf(pair, sizeof pair, "%04X", k.word);
        text += (text.empty() ? "" : " ") + std::string(pair);
    }
    return text;
}

TEST(TerminalCapabilities, FromTerminfoColortermAndTheLocale) {
    const struct {
        const char* term;
        const char* colorterm;
        const char* codeset;
        bool usable;
        ColourMode colours;
        const char* reason;
    } cases[] = {
        {"xterm-256color", nullptr, "UTF-8", true, ColourMode::kCube256, ""},
        {"xterm-256color", "truecolor", "UTF-8", true, ColourMode::kDirect, ""},
        {"xterm", "24bit", "UTF-8", true, ColourMode::kDirect, ""},
        {"xterm", "", "UTF-8", true, ColourMode::kStandard16, ""},
        {"linux", nullptr, "UTF-8", true, ColourMode::kStandard16, ""},
        {"tmux-256color", nullptr, "UTF-8", true, ColourMode::kCube256, ""},
        {"tmux-tc", nullptr, "UTF-8", true, ColourMode::kDirect, ""},  // TEST_TERMINFO's
        {"vt52", nullptr, "UTF-8", false, ColourMode::kStandard16, "\"vt52\" has no ANSI colours"},
        {"vt100", nullptr, "UTF-8", false, ColourMode::kStandard16, "has no ANSI colours"},
        // A type this machine does not know: an ANSI terminal.
        {"no-such-terminal", "truecolor", "UTF-8", true, ColourMode::kDirect, ""},
        {"dumb", nullptr, "UTF-8", false, ColourMode::kStandard16, "cannot move its cursor"},
        {nullptr, nullptr, "UTF-8", false, ColourMode::kStandard16, "TERM is not set"},
        {"", nullptr, "UTF-8", false, ColourMode::kStandard16, "TERM is not set"},
        {"xterm-256color", nullptr, "ANSI_X3.4-1968", false, ColourMode::kStandard16,
         "ANSI_X3.4-1968, not UTF-8"},
        {"xterm-256color", nullptr, "ISO-8859-1", false, ColourMode::kStandard16, "not UTF-8"},
    };
    // The colon at the end leaves an empty entry, which ncurses reads as its built-in directories.
    // The test's own types are thus found first and the system's, such as xterm, after them.
    setenv("TERMINFO_DIRS", (std::string(TEST_TERMINFO) + ":").c_str(), 1);
    for (const auto& c : cases) {
        // A std::string must not be built from a null pointer, so an unset variable gets a name of
        // its own here.
        std::string name = std::string(c.term ? c.term : "(unset)") + " " +
                           (c.colorterm ? c.colorterm : "(unset)") + " " + c.codeset;
        host::TerminalCapabilities found = CapabilitiesOf(c.term, c.colorterm, c.codeset);
        EXPECT_EQ(found.usable, c.usable) << name;
        // The colour mode matters only for a usable terminal; in the other rows the table's value
        // is not compared.
        if (c.usable) {
            EXPECT_EQ(found.colours, c.colours) << name;
        }
        // The expected reason is a part of the whole one. An empty string is found in every text,
        // so the usable rows put no demand on the wording.
        EXPECT_NE(found.reason.find(c.reason), std::string::npos) << name << ": " << found.reason;
        // A reason has to fit on one line, whatever the terminal.
        EXPECT_EQ(found.reason.find('\n'), std::string::npos) << name;
    }
    // Later tests in this process would otherwise look up their terminals in the test's directory
    // too.
    unsetenv("TERMINFO_DIRS");
}

// The first of LC_ALL, LC_CTYPE and LANG that is set and not empty decides: LC_CTYPE "C" beats
// LANG "de_DE.ISO-8859-1" and gives UTF-8. A null codeset stands for a locale the system lacks,
// and then the name is taken apart: "ru_RU.KOI8-R@euro" gives what is between the dot and the at
// sign, KOI8-R.
TEST(TerminalCharacterSet, FromTheLocaleWithUtf8ForTheCLocale) {
    const struct {
        const char *lcAll, *lcCtype, *lang;
        const char* codeset;  // the system's, where it has that locale
        const char* expected;
    } cases[] = {
        // No locale, or the C locale: UTF-8, whatever the C locale's own character set.
        {nullptr, nullptr, nullptr, "ANSI_X3.4-1968", "UTF-8"},
        {"", "", "", "ANSI_X3.4-1968", "UTF-8"},
        {nullptr, nullptr, "C", "ANSI_X3.4-1968", "UTF-8"},
        {nullptr, nullptr, "POSIX", "ANSI_X3.4-1968", "UTF-8"},
        {"C", nullptr, "de_DE.ISO-8859-1", "ANSI_X3.4-1968", "UTF-8"},
        {nullptr, "C", "de_DE.ISO-8859-1", "ANSI_X3.4-1968", "UTF-8"},
        // A locale the system has: its character set, even one that its name does not say.
        {nullptr, nullptr, "C.UTF-8", "UTF-8", "UTF-8"},
        {nullptr, nullptr, "en_US", "ISO-8859-1", "ISO-8859-1"},
        {"en_US.ISO-8859-15", nullptr, "C.UTF-8", "ISO-8859-15", "ISO-8859-15"},
        // One it lacks: the character set its name gives, UTF-8 where it gives none.
        {nullptr, nullptr, "de_DE.utf8", nullptr, "UTF-8"},
        {nullptr, "sr_RS.UTF-8@latin", nullptr, nullptr, "UTF-8"},
        {nullptr, nullptr, "de_DE.ISO-8859-1", nullptr, "ISO-8859-1"},
        {nullptr, nullptr, "ru_RU.KOI8-R@euro", nullptr, "KOI8-R"},
        {nullptr, nullptr, "de_DE", nullptr, "UTF-8"},
    };
    for (const auto& c : cases) {
        // The quotes keep an empty value apart from an unset one, which is shown as a dash.
        auto shown = [](const char* value) {
            return value ? "\"" + std::string(value) + "\"" : "-";
        };
        EXPECT_EQ(host::TerminalCharacterSet(c.lcAll, c.lcCtype, c.lang, c.codeset), c.expected)
            << "LC_ALL " << shown(c.lcAll) << " LC_CTYPE " << shown(c.lcCtype) << " LANG "
            << shown(c.lang) << " codeset " << shown(c.codeset);
    }
}

// The probe's conversation, played on a clock of its own: the replies as they come, in parts at
// the given times (from the start, in milliseconds), through the key decoder as the input.
struct Arrival {
    // The times in a case must not go down: the test walks the list once and delivers an entry
    // only when its clock equals this value.
    int at;
    std::string bytes;
};

// The 16 colours as a terminal answers them, each ended as given.
std::string Colours(const std::string& end) {
    // Entries 13 and 14 have colours unlike the rest, so the test can tell that the probe puts
    // back what was answered for each and not some common value.
    std::string colours;
    for (int entry = 0; entry < 16; ++entry) {
        colours += "\x1b]4;" + std::to_string(entry) + ";rgb:" +
                   (entry == 13   ? "ffff/0000/ffff"
                    : entry == 14 ? "0000/ffff/ffff"
                                  : "cdcd/cdcd/cdcd") +
                   end;
    }
    return colours;
}

// The answers to the palette check: entries 13 and 14 as changed, or as they were.
std::string Checked(bool first, bool second, const std::string& end) {
    // The probe sets 12/34/56 with two digits a channel, and the terminal reports four, each pair
    // doubled: 1212/3434/5656. An entry that ignored the change reports its old colour.
    return "\x1b]4;13;rgb:" + std::string(first ? "1212/3434/5656" : "ffff/0000/ffff") + end +
           "\x1b]4;14;rgb:" + (second ? "6565/4343/2121" : "0000/ffff/ffff") + end;
}

// The string terminator, Esc and a backslash, that properly ends an OSC or DCS reply. Some cases
// use BEL or a lone Esc in its place.
const char kSt[] = "\x1b\\";
// The answer to the primary device attributes query. Terminals answer queries in order, so when
// this is asked last, its reply means that the earlier queries have had their answers or will get
// none.
const char kDa1[] = "\x1b[?62;22c";

// One conversation and what the probe must make of it. The fields are filled by position, so a new
// one belongs at the end, with a default, or every case has to change.
struct ProbeCase {
    const char* what;
    std::vector<Arrival> arrivals;
    int settledAt;  // milliseconds from the start
    // The first says that a changed colour was reported back, the second that both entries changed
    // by a single OSC 4. When only entry 13 changes, palette is true and together is false.
    bool palette, together;
    // The number from the reply "\x1bP1$r2 q", here 2; -1 when none came or it was out of range.
    int cursorStyle;
    // The report for mode 2026 decides the first: 2, known but now off, gives true, and 0, not
    // recognised, gives false. The second is expected only where the version reply names XTerm.
    bool synchronized, refresh;
    const char* keys = "";       // typed among the replies
    bool awaitingAfter = false;  // replies may still come at 2 s
};

class Probe : public testing::TestWithParam<ProbeCase> {};

// Plays a conversation on a counted clock, one step a millisecond; the probe is handed its times,
// so nothing really waits. In each step the bytes are decoded first, then the replies go to the
// probe, and only then is it asked whether it has settled. A reply at 10 ms can therefore settle
// it at 10 ms.
TEST_P(Probe, SettlesOnTheRepliesThatCame) {
    const ProbeCase& c = GetParam();
    using Clock = host::TerminalProbe::Clock;
    const Clock::time_point start = Clock::now();
    auto at = [&](int ms) { return start + std::chrono::milliseconds(ms); };
    host::TerminalProbe probe;
    host::KeyDecoder decoder;
    std::vector<host::KeyEvent> keys;
    // Gathers everything the probe would write to the terminal, the first queries and whatever
    // Take returns, for the comparison at the end.
    std::string sent = probe.Start(start);
    int settledAt = -1;
    size_t next = 0;
    for (int ms = 0; ms <= 6000; ++ms) {
        for (; next < c.arrivals.size() && c.arrivals[next].at == ms; ++next) {
            const std::string& bytes = c.arrivals[next].bytes;
            decoder.Feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), keys);
            // A gap of 40 ms or more, or the end of the list, counts as a pause in the input, and
            // Timeout then lets a waiting Esc become a key. An Esc at 2 ms with the next bytes at
            // 100 ms is a key, as 100 >= 42; a reply split between 5 and 6 ms stays whole.
            bool pause = next + 1 == c.arrivals.size() || c.arrivals[next + 1].at >= ms + 40;
            if (pause) decoder.Timeout(keys);
            for (const host::TerminalReply& reply : decoder.TakeReplies())
                sent += probe.Take(reply, at(ms));
        }
        // Only the first settled moment is recorded, and Settle is called once. The loop goes on
        // after it, so that replies which come late still reach the probe.
        if (settledAt < 0 && probe.Settled(at(ms))) {
            settledAt = ms;
            // Settled by a reply now, or by the time SettledBy said.
            bool replyNow = next > 0 && c.arrivals[next - 1].at == ms;
            EXPECT_TRUE(replyNow || probe.SettledBy() <= at(ms)) << c.what;
            // After this the palette's verdict stands, but a cursor style is still taken: colours
            // and style 3 arriving at 1600 ms, after the deadline, leave palette false and
            // cursorStyle 3.
            probe.Settle();
        }
        // Settling and awaiting are separate: without any reply the probe settles at 1500 ms, yet
        // at 2 s replies may still come. By 6 s the wait is over in every case.
        if (ms == 2000) {
            EXPECT_EQ(probe.Awaiting(at(ms)), c.awaitingAfter) << c.what;
        }
    }
    EXPECT_FALSE(probe.Awaiting(at(6000))) << c.what;
    EXPECT_EQ(settledAt, c.settledAt) << c.what;
    const host::TerminalAnswers& answers = probe.answers();
    EXPECT_EQ(answers.palette, c.palette) << c.what;
    EXPECT_EQ(answers.paletteChangesTogether, c.together) << c.what;
    EXPECT_EQ(answers.cursorStyle, c.cursorStyle) << c.what;
    EXPECT_EQ(answers.synchronized, c.synchronized) << c.what;
    EXPECT_EQ(answers.refreshAfterPaletteChange, c.refresh) << c.what;
    EXPECT_EQ(KeysText(keys), c.keys) << c.what;
    if (c.palette) {
        // The colours kept to be set back, as answered.
        EXPECT_EQ(answers.colours[13], "rgb:ffff/0000/ffff");
        EXPECT_EQ(answers.colours[0], "rgb:cdcd/cdcd/cdcd");
    }
    // The check, once every colour was in: two entries changed in one OSC 4, asked back, and put
    // back as they were answered, then DA1 again.
    bool coloursCame = false;
    // Entry 15 is the last colour of the sixteen, so its answer shows that the whole set arrived.
    // The answers to the check hold only entries 13 and 14 and do not count.
    for (const Arrival& a : c.arrivals) coloursCame |= a.bytes.find("4;15;") != std::string::npos;
    // Both sides are truth values: the check must be sent when the colours came in time, and must
    // not be sent otherwise. Its order matters: the terminal works through it in sequence, so the
    // two queries see the changed colours although the old ones are restored in the same output.
    // Colours that first arrive at 1600 ms must not start it.
    EXPECT_EQ(sent.find("\x1b]4;13;rgb:12/34/56;14;rgb:65/43/21\x1b\\\x1b]4;13;?\x1b\\"
                        "\x1b]4;14;?\x1b\\\x1b]4;13;rgb:ffff/0000/ffff\x1b\\"
                        "\x1b]4;14;rgb:0000/ffff/ffff\x1b\\\x1b[c") != std::string::npos,
              coloursCame && c.arrivals.front().at < 1500)
        << c.what;
}

std::string Std(const std::string& more) { return Colours(kSt) + more; }

// A DA1 that follows other replies settles the probe at once, unless all colours are in; then the
// check goes out and the DA1 after its answers settles it. A DA1 with nothing before it may have
// overtaken the rest, so 300 ms of quiet must follow: 5 + 300 = 305, or 400 + 300 = 700 when more
// replies come until 400 ms. With no reply the deadline is 1500 ms. Of the two refused cursor
// styles, 99999999999 does not even fit a 32-bit int.
INSTANTIATE_TEST_SUITE_P(
    Conversations, Probe,
    testing::Values(
        ProbeCase{"every reply, a palette that changes",
                  {{5, Std("\x1bP>|XTerm(379)\x1b\\\x1bP1$r2 q\x1b\\\x1b[?2026;2$y") + kDa1},
                   {10, Checked(true, true, kSt) + kDa1}},
                  10,
                  true,
                  true,
                  2,
                  true,
                  true},
        ProbeCase{"BEL, and the first of two changes alone",
                  {{5, Colours("\x07") + kDa1}, {10, Checked(true, false, "\x07") + kDa1}},
                  10,
                  true,
                  false,
                  -1,
                  false,
                  false},
        ProbeCase{"OSC replies ended by a lone Esc",
                  {{5, Colours("\x1b") + "\x1b[?2026;0$y" + kDa1},
                   {9, Checked(true, true, "\x1b") + kDa1}},
                  9,
                  true,
                  true,
                  -1,
                  false,
                  false},
        ProbeCase{"colours answered and changes ignored",
                  {{5, Std("\x1bP>|Konsole 22.12.3\x1b\\") + kDa1},
                   {10, Checked(false, false, "\x07") + kDa1}},
                  10,
                  false,
                  false,
                  -1,
                  false,
                  false},
        ProbeCase{"no colours: DA1 ends it",
                  {{5, "\x1bP>|tmux 3.3a\x1b\\" + std::string(kDa1)}},
                  5,
                  false,
                  false,
                  -1,
                  false,
                  false},
        ProbeCase{"DA1 alone: a quiet while after it",
                  {{5, kDa1}},
                  305,
                  false,
                  false,
                  -1,
                  false,
                  false,
                  "",
                  true},
        ProbeCase{"DA1 first, the rest passed on later",
                  {{5, kDa1},
                   {200, Std("\x1bP1$r4 q\x1b\\")},
                   {201, kDa1},
                   {400, Checked(true, true, kSt)}},
                  700,
                  true,
                  true,
                  4,
                  false,
                  false,
                  "",
                  true},
        ProbeCase{"split across reads, keys among the replies",
                  {{5, "a" + Colours(kSt).substr(0, 20)},
                   {6, Colours(kSt).substr(20, 100)},
                   {7, Colours(kSt).substr(120) + "\r\x1b[?6"},
                   {8, "c\x1b[A"},
                   {9, Checked(true, true, kSt)},
                   {10, kDa1}},
                  10,
                  true,
                  true,
                  -1,
                  false,
                  false,
                  "1E61 1C0D 4800"},
        ProbeCase{"an Esc typed before the replies",
                  {{2, "\x1b"}, {100, Std(kDa1)}, {110, Checked(true, true, kSt) + kDa1}},
                  110,
                  true,
                  true,
                  -1,
                  false,
                  false,
                  "011B"},
        ProbeCase{
            "no reply at all: the deadline", {}, 1500, false, false, -1, false, false, "", true},
        ProbeCase{"late: only the cursor style still counts",
                  {{1600, Std("\x1bP1$r3 q\x1b\\") + kDa1}},
                  1500,
                  false,
                  false,
                  3,
                  false,
                  false},
        ProbeCase{"the check answered after the deadline",
                  {{5, Std(kDa1)}, {1600, Checked(true, true, kSt) + kDa1}},
                  1500,
                  false,
                  false,
                  -1,
                  false,
                  false,
                  "",
                  false},
        ProbeCase{"a cursor style that DECSCUSR does not take",
                  {{5, "\x1bP1$r99999999999 q\x1b\\" + std::string(kDa1)},
                   {6, "\x1bP1$r7 q\x1b\\" + std::string(kDa1)}},
                  5,
                  false,
                  false,
                  -1,
                  false,
                  false}),
    [](const testing::TestParamInfo<ProbeCase>& info) {
        std::string name;
        // Test names may hold only letters, digits and underscores, so every other character
        // becomes an underscore: "no colours: DA1 ends it" gives "no_colours__DA1_ends_it". The
        // texts must still differ after this, as names have to be unique.
        for (const char* p = info.param.what; *p; ++p) name += isalnum(*p) ? *p : '_';
        return name;
    });

}  // namespace
