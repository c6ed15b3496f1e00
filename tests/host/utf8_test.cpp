// The UTF-8 decoder: every form of a character, and every kind of byte string that is none.
#include "host/common/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace host {
namespace {

// The rows stand at the edges where the length changes: 0x7F and 0x80, 0x7FF and 0x800, 0xFFFF and
// 0x10000.
TEST(Utf8, DecodesEachLengthOfCharacter) {
    const struct {
        const char* bytes;
        char32_t character;
    } cases[] = {
        {"A", U'A'},
        {"\x7f", 0x7F},
        {"\xc2\x80", 0x80},
        {"\xc3\xa9", U'é'},
        {"\xdf\xbf", 0x7FF},
        {"\xe0\xa0\x80", 0x800},
        {"\xe2\x96\x88", U'█'},
        {"\xef\xbf\xbf", 0xFFFF},
        {"\xf0\x90\x80\x80", 0x10000},
        {"\xf4\x8f\xbf\xbf", 0x10FFFF},
    };
    for (const auto& c : cases) {
        // The extra letter shows that decoding stops right after the character and does not run to
        // the end.
        const std::string text = std::string(c.bytes) + "z";
        size_t pos = 0;
        char32_t character = 0;
        ASSERT_TRUE(NextUtf8(text, &pos, &character)) << c.bytes;
        EXPECT_EQ(character, c.character) << c.bytes;
        EXPECT_EQ(pos, text.size() - 1) << c.bytes;
        // Four bytes hold the longest form; encoding must give back the bytes that were decoded.
        char encoded[4];
        EXPECT_EQ(std::string(encoded, AppendUtf8(encoded, c.character)), c.bytes);
    }
}

TEST(Utf8, RefusesWhatIsNoCharacter) {
    const struct {
        const char* bytes;
        const char* what;
    } cases[] = {
        {"\x80", "a continuation byte without a lead"},
        {"\xc0\xa0", "an overlong space"},
        {"\xc1\xbf", "an overlong U+007F"},
        {"\xe0\x9f\xbf", "an overlong U+07FF"},
        {"\xf0\x8f\xbf\xbf", "an overlong U+FFFF"},
        {"\xed\xa0\x80", "a surrogate"},
        {"\xf4\x90\x80\x80", "above U+10FFFF"},
        {"\xf5\x80\x80\x80", "a lead byte of no form"},
        {"\xff", "a byte of no form"},
        {"\xe2\x96", "cut short by the end"},
        {"\xe2\x96z", "cut short by the next character"},
    };
    for (const auto& c : cases) {
        size_t pos = 0;
        char32_t character;
        EXPECT_FALSE(NextUtf8(c.bytes, &pos, &character)) << c.what;
        // A refusal leaves the position alone, so the caller decides how far to skip.
        EXPECT_EQ(pos, 0u) << c.what;
    }
}

// 0xE2 opens a three-byte form, which 0xC3 cannot continue. The decoder reports the break without
// taking 0xC3, so the caller feeds it again, and with 0xA9 it gives (3 << 6) | 0x29 = 0xE9.
TEST(Utf8Decoder, LeavesTheByteThatBreaksOffACharacterToWhatFollows) {
    Utf8Decoder decoder;
    char32_t character = 0;
    EXPECT_EQ(decoder.Feed(0xE2, &character), Utf8Decoder::Step::kMore);
    EXPECT_EQ(decoder.Feed(0xC3, &character), Utf8Decoder::Step::kInterrupted);
    EXPECT_EQ(decoder.Feed(0xC3, &character), Utf8Decoder::Step::kMore);
    EXPECT_EQ(decoder.Feed(0xA9, &character), Utf8Decoder::Step::kCharacter);
    EXPECT_EQ(character, U'é');
    // The finished character left no state behind, so the same byte is now a continuation without
    // a lead.
    EXPECT_EQ(decoder.Feed(0xA9, &character), Utf8Decoder::Step::kInvalid);
}

}  // namespace
}  // namespace host
