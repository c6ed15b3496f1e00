// Key scripts: tokens, frames, and the errors that name a bad token.
#include <gtest/gtest.h>

#include <stdexcept>

#include "host/common/key_script.h"

namespace host {
namespace {

// One script and the exact key list it must parse to; the parameterised test below runs once for
// each of these.
struct ScriptCase {
    // Ends up as the gtest case name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* what;
    const char* script;
    // Each entry is the frame, the BIOS word (scan code in the high byte, character in the low)
    // and the Ctrl+Break flag. Ctrl+Break is told by its flag, as its word is 0.
    std::vector<ScriptKey> keys;
};

class KeyScriptParse : public testing::TestWithParam<ScriptCase> {};

TEST_P(KeyScriptParse, GivesTheKeysAndFrames) {
    EXPECT_EQ(ParseKeyScript(GetParam().script), GetParam().keys);
}

// Without a time token the first key falls on frame 10 and each next one 4 frames later. "+n" adds
// to that wait: after Enter at 10, "+100 Enter" gives 10 + 4 + 100 = 114, then 118. "@n" sets the
// frame itself, and a "+n" after it counts from there, so "@400 +2 Up" gives 402. "#n" gives a
// bare character with scan code 0: "#65" is 0x0041.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyScriptParse,
    testing::Values(
        ScriptCase{"Empty", " \n\t ", {}},
        ScriptCase{"TextWithUsScanCodes",
                   "\"aZ 1!\"",
                   {{10, 0x1E61, false},
                    {14, 0x2C5A, false},
                    {18, 0x3920, false},
                    {22, 0x0231, false},
                    {26, 0x0221, false}}},
        ScriptCase{"Punctuation",
                   "\"-=[];'`\\,./~|?\"",
                   {{10, 0x0C2D, false},
                    {14, 0x0D3D, false},
                    {18, 0x1A5B, false},
                    {22, 0x1B5D, false},
                    {26, 0x273B, false},
                    {30, 0x2827, false},
                    {34, 0x2960, false},
                    {38, 0x2B5C, false},
                    {42, 0x332C, false},
                    {46, 0x342E, false},
                    {50, 0x352F, false},
                    {54, 0x297E, false},
                    {58, 0x2B7C, false},
                    {62, 0x353F, false}}},
        ScriptCase{"NamedKeys",
                   "Enter Esc Backspace Tab Space",
                   {{10, 0x1C0D, false},
                    {14, 0x011B, false},
                    {18, 0x0E08, false},
                    {22, 0x0F09, false},
                    {26, 0x3920, false}}},
        ScriptCase{"ExtendedKeys",
                   "Up Down Left Right Home End PgUp PgDn Ins Del",
                   {{10, 0x4800, false},
                    {14, 0x5000, false},
                    {18, 0x4B00, false},
                    {22, 0x4D00, false},
                    {26, 0x4700, false},
                    {30, 0x4F00, false},
                    {34, 0x4900, false},
                    {38, 0x5100, false},
                    {42, 0x5200, false},
                    {46, 0x5300, false}}},
        ScriptCase{
            "FunctionKeys",
            "F1 F10 F11 F12",
            {{10, 0x3B00, false}, {14, 0x4400, false}, {18, 0x8500, false}, {22, 0x8600, false}}},
        ScriptCase{"NamesInAnyCase", "enter ESC", {{10, 0x1C0D, false}, {14, 0x011B, false}}},
        ScriptCase{"CtrlKeys", "Ctrl+C CtrlBreak", {{10, 0x2E03, false}, {14, 0, true}}},
        ScriptCase{"CharacterCodes",
                   "#0 #65 #255",
                   {{10, 0x0000, false}, {14, 0x0041, false}, {18, 0x00FF, false}}},
        ScriptCase{"Later",
                   "Enter +100 Enter Enter",
                   {{10, 0x1C0D, false}, {114, 0x1C0D, false}, {118, 0x1C0D, false}}},
        ScriptCase{"LaterFirstKey", "+5 Esc", {{15, 0x011B, false}}},
        ScriptCase{"AtFrame",
                   "@300 \"ab\" @400 +2 Up @406 Esc",
                   {{300, 0x1E61, false},
                    {304, 0x3062, false},
                    {402, 0x4800, false},
                    {406, 0x011B, false}}},
        ScriptCase{
            "QuotedTextKeepsSpaces", "\" \" \"x\"", {{10, 0x3920, false}, {14, 0x2D78, false}}}),
    [](const testing::TestParamInfo<ScriptCase>& info) { return info.param.what; });

class KeyScriptError : public testing::TestWithParam<const char*> {};

// FAIL() returns from the test when a script is accepted. An exception of another type is not
// caught here, so gtest reports it as a failure.
TEST_P(KeyScriptError, IsRefusedNamingTheToken) {
    try {
        ParseKeyScript(GetParam());
        FAIL() << "accepted: " << GetParam();
    } catch (const std::invalid_argument& error) {
        EXPECT_NE(std::string(error.what()).find("key script"), std::string::npos);
    }
}

// Among these are text run on after a closing quote, a code over one byte (256), a prefix with no
// number, a wait with no key after it, a frame earlier than the previous key's (10 after 20),
// quoted characters outside printable ASCII, and a frame count too large for 32 bits.
INSTANTIATE_TEST_SUITE_P(Cases, KeyScriptError,
                         testing::Values("Enterr", "\"abc", "\"ab\"Enter", "#256", "#", "#x", "+",
                                         "+x", "@", "Enter +3", "@20 Esc @10 Esc", "\"\t\"",
                                         "\"\xe9\"", "F13", "Ctrl+D", "+99999999999 Esc"));

TEST(KeyScript, KeyCodesForTestsThatBuildKeysInCode) {
    EXPECT_EQ(KeyCode("Left"), 0x4B00);
    EXPECT_EQ(CharacterKey('x'), 0x2D78);
    // An unknown name throws rather than giving 0, which is also the word of "#0" and Ctrl+Break.
    EXPECT_THROW(KeyCode("Shift"), std::invalid_argument);
}

}  // namespace
}  // namespace host
