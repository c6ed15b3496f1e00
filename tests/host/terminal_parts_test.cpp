// What a terminal is found to be: its terminfo entry, COLORTERM and the locale; and its answers
// to the queries at start, taken out of what was typed meanwhile.
#include <gtest/gtest.h>

#include <string>

#include "host/locale_character_set.h"
#include "host/terminal_answers.h"
#include "host/terminal_capabilities.h"

namespace {

using host::CapabilitiesOf;
using host::ColourMode;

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
        {"vt100", nullptr, "UTF-8", true, ColourMode::kStandard16, ""},
        {"tmux-256color", nullptr, "UTF-8", true, ColourMode::kCube256, ""},
        // A type this machine does not know: an ANSI terminal.
        {"no-such-terminal", "truecolor", "UTF-8", true, ColourMode::kDirect, ""},
        {"dumb", nullptr, "UTF-8", false, ColourMode::kStandard16, "cannot move its cursor"},
        {nullptr, nullptr, "UTF-8", false, ColourMode::kStandard16, "TERM is not set"},
        {"", nullptr, "UTF-8", false, ColourMode::kStandard16, "TERM is not set"},
        {"xterm-256color", nullptr, "ANSI_X3.4-1968", false, ColourMode::kStandard16,
         "ANSI_X3.4-1968, not UTF-8"},
        {"xterm-256color", nullptr, "ISO-8859-1", false, ColourMode::kStandard16, "not UTF-8"},
    };
    for (const auto& c : cases) {
        std::string name = std::string(c.term ? c.term : "(unset)") + " " +
                           (c.colorterm ? c.colorterm : "(unset)") + " " + c.codeset;
        host::TerminalCapabilities found = CapabilitiesOf(c.term, c.colorterm, c.codeset);
        EXPECT_EQ(found.usable, c.usable) << name;
        if (c.usable) {
            EXPECT_EQ(found.colours, c.colours) << name;
        }
        EXPECT_NE(found.reason.find(c.reason), std::string::npos) << name << ": " << found.reason;
        EXPECT_EQ(found.reason.find('\n'), std::string::npos) << name;
    }
}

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
        auto shown = [](const char* value) {
            return value ? "\"" + std::string(value) + "\"" : "-";
        };
        EXPECT_EQ(host::TerminalCharacterSet(c.lcAll, c.lcCtype, c.lang, c.codeset), c.expected)
            << "LC_ALL " << shown(c.lcAll) << " LC_CTYPE " << shown(c.lcCtype) << " LANG "
            << shown(c.lang) << " codeset " << shown(c.codeset);
    }
}

struct AnswersCase {
    const char* what;
    std::string received;
    bool palette;
    int cursorStyle;
    bool synchronized;
    bool complete;
    std::string typed;
    bool refresh = false;
};

class TerminalAnswers : public testing::TestWithParam<AnswersCase> {};

TEST_P(TerminalAnswers, TakenOutOfTheInput) {
    const AnswersCase& c = GetParam();
    // Byte by byte and all at once: answers split across reads are still answers.
    for (bool byByte : {false, true}) {
        host::AnswerReader reader;
        std::string typed;
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(c.received.data());
        if (byByte) {
            for (size_t i = 0; i < c.received.size(); ++i) reader.Feed(bytes + i, 1, &typed);
        } else {
            reader.Feed(bytes, c.received.size(), &typed);
        }
        reader.Finish(&typed);
        EXPECT_EQ(reader.answers().palette, c.palette);
        EXPECT_EQ(reader.answers().cursorStyle, c.cursorStyle);
        EXPECT_EQ(reader.answers().synchronized, c.synchronized);
        EXPECT_EQ(reader.answers().complete, c.complete);
        EXPECT_EQ(typed, c.typed);
        EXPECT_EQ(reader.answers().refreshAfterPaletteChange, c.refresh);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, TerminalAnswers,
    testing::Values(
        AnswersCase{"every answer",
                    "\x1b]4;0;rgb:0000/0000/0000\x1b\\\x1bP1$r6 q\x1b\\\x1b[?2026;2$y\x1b[?62;22c",
                    true, 6, true, true, ""},
        AnswersCase{"xterm, which draws text once",
                    "\x1b]4;0;rgb:0000/0000/0000\x07\x1bP1$r2 q\x1b\\\x1b[?2026;0$y"
                    "\x1bP>|XTerm(379)\x1b\\\x1b[?64;1;2c",
                    true, 2, false, true, "", true},
        AnswersCase{"a terminal that draws from its palette",
                    "\x1b]4;0;rgb:0000/0000/0000\x1b\\\x1bP>|kitty(0.26.5)\x1b\\\x1b[?62;c", true,
                    -1, false, true, ""},
        AnswersCase{"an OSC answer ended by BEL", "\x1b]4;0;rgb:1e1e/1e1e/1e1e\x07\x1b[?1;2c", true,
                    -1, false, true, ""},
        AnswersCase{"only DA1, as the Linux console", "\x1b[?6c", false, -1, false, true, ""},
        AnswersCase{"refusals", "\x1bP0$r\x1b\\\x1b[?2026;0$y\x1b[?62c", false, -1, false, true,
                    ""},
        AnswersCase{"keys typed among the answers",
                    "ab\x1b[A\x1bP1$r2 q\x1b\\\x1bx\x1b[?2026;1$y\r\x1b[?62c", false, 2, true, true,
                    "ab\x1b[A\x1bx\r"},
        AnswersCase{"no answer yet", "\x1b[?2026;2$", false, -1, false, false, "\x1b[?2026;2$"}),
    [](const testing::TestParamInfo<AnswersCase>& info) {
        std::string name;
        for (const char* p = info.param.what; *p; ++p) name += isalnum(*p) ? *p : '_';
        return name;
    });

}  // namespace
