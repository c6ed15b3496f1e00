// A random storm of keys through the whole form: every code 0 to 255, extended keys, bursts of
// Backspace and Enter. The answers stay within their bounds and the request file well formed.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "requester/form.h"
#include "requester/request_file.h"
#include "tests/requester/request_text.h"
#include "tests/support.h"

namespace {

using namespace support;

constexpr int kStormKeys = 100000;

const char* const kExtendedKeys[] = {"Up",  "Down", "Left", "Right", "Home", "End", "PgUp", "PgDn",
                                     "Ins", "Del",  "F1",   "F2",    "F3",   "F4",  "F5",   "F6",
                                     "F7",  "F8",   "F9",   "F10",   "F11",  "F12"};

// Every key but Esc (and the Esc code 27), which would end the form before the storm is over.
std::string StormScript(unsigned seed, int keys) {
    std::mt19937 random(seed);
    std::string script;
    int typed = 0;
    auto add = [&](const std::string& token) {
        script += token + " ";
        ++typed;
    };
    while (typed < keys) {
        const unsigned kind = random() % 100;
        if (kind < 55) {
            unsigned code;
            do code = random() % 256;
            while (code == 27);
            add("#" + std::to_string(code));
        } else if (kind < 70) {
            add(kExtendedKeys[random() % std::size(kExtendedKeys)]);
        } else if (kind < 80) {
            for (unsigned n = 1 + random() % 40; n > 0 && typed < keys; --n) add("Backspace");
        } else if (kind < 88) {
            for (unsigned n = 1 + random() % 20; n > 0 && typed < keys; --n) add("Enter");
        } else if (kind < 94) {
            add("Space");
        } else {
            add(std::string("\"") + char('a' + random() % 26) + "\"");
        }
    }
    return script + "Esc";
}

// A value no longer than its field, unless it holds a code that does not move the cursor on
// by one cell (the bell, a line feed, a carriage return).
void ExpectWithinField(const std::string& value, size_t cells, bool digits, const char* name) {
    EXPECT_LE(value.size(), 255u) << name;
    EXPECT_EQ(value.find('\0'), std::string::npos) << name << " holds a NUL";
    if (digits) {
        EXPECT_LE(value.size(), cells) << name;
        EXPECT_EQ(value.find_first_not_of("0123456789"), std::string::npos) << name;
    } else if (value.size() > cells) {
        EXPECT_NE(value.find_first_of("\x07\x0A\x0D"), std::string::npos)
            << name << " is " << value.size() << " characters long";
    }
}

class KeyStorm : public testing::TestWithParam<unsigned> {};

TEST_P(KeyStorm, HundredThousandKeysThroughTheForm) {
    host::Session session;
    session.SetKeys(StormScript(GetParam(), kStormKeys));
    AnswerSet stored;
    EXPECT_EQ(RunProgram(session,
                         [&] {
                             RunForm();
                             stored = StoredAnswers();
                             WriteRequest();
                         }),
              0);
    ExpectWithinField(stored.handle, 23, false, "handle");
    ExpectWithinField(stored.boardName, 20, false, "boardName");
    ExpectWithinField(stored.boardNumber, 18, true, "boardNumber");
    ExpectWithinField(stored.voiceNumber, 18, true, "voiceNumber");
    ExpectWithinField(stored.realName, 21, false, "realName");
    ExpectWithinField(stored.thirdItemName, 11, false, "thirdItemName");
    ExpectWithinField(stored.artist, 21, false, "artist");
    for (const std::string& info : stored.info) ExpectWithinField(info, 40, false, "info");
    for (int i = 0; i < 3; ++i) {
        EXPECT_LE(stored.kinds[i], 1) << "kinds " << i;
        EXPECT_LE(stored.extras[i], 1) << "extras " << i;
    }
    EXPECT_EQ(session.ReadFile("DALVEK.REQ"), RequestBytes(stored));
    // The storm went through the whole script: the form ended on its last key.
    EXPECT_EQ(session.pc().keyboard().Queued(), 0u);
    EXPECT_GE(session.Frame(), host::kKeySpacing * kStormKeys);
}

INSTANTIATE_TEST_SUITE_P(Seeds, KeyStorm, testing::Values(1996u, 7u, 4711u));

}  // namespace
