#include "host/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using host::KeyDecoder;
using host::KeyEvent;

// The keys a byte string gives, as "scan:char" hex pairs, "break" for Ctrl+Break; the decoder
// times out at the end, as the front end does when no more bytes come.
std::string Decode(const std::string& bytes) {
    KeyDecoder decoder;
    std::vector<KeyEvent> keys;
    decoder.Feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), keys);
    decoder.Timeout(keys);
    std::string text;
    for (const KeyEvent& k : keys) {
        char pair[16];
        if (k.ctrlBreak) {
            snprintf(pair, sizeof pair, "break");
        } else {
            snprintf(pair, sizeof pair, "%02X%02X", k.scan, k.character);
        }
        text += text.empty() ? "" : " ";
        text += pair;
    }
    return text;
}

struct Case {
    const char* bytes;
    const char* keys;
};

TEST(KeyDecoder, PlainAndControlBytes) {
    const Case cases[] = {
        {"a", "1E61"},    {"A", "1E41"},    {"1", "0231"},     {"!", "0221"},
        {" ", "3920"},    {"~", "297E"},    {"|", "2B7C"},     {"?", "353F"},
        {"\"", "2822"},   {"=", "0D3D"},    {"\r", "1C0D"},    {"\t", "0F09"},
        {"\x7f", "0E08"}, {"\b", "0E08"},   {"\x03", "2E03"},   // Ctrl+C is the plain code 3
        {"\x01", "1E01"}, {"\x1a", "2C1A"}, {"\x1c", "break"},  // Ctrl+backslash
        {"\x1d", "1B1D"}, {"\x1f", "0C1F"},
    };
    for (const Case& c : cases) EXPECT_EQ(Decode(c.bytes), c.keys) << c.bytes;
    EXPECT_EQ(Decode(std::string("\0", 1)), "0300");
}

TEST(KeyDecoder, EscapeSequencesOfXtermVt220AndRxvt) {
    const Case cases[] = {
        {"\x1b[A", "4800"},     {"\x1b[B", "5000"},
        {"\x1b[C", "4D00"},     {"\x1b[D", "4B00"},
        {"\x1bOA", "4800"},     {"\x1bOD", "4B00"},  // application cursor keys
        {"\x1b[H", "4700"},     {"\x1b[F", "4F00"},
        {"\x1bOH", "4700"},     {"\x1bOF", "4F00"},
        {"\x1b[1~", "4700"},    {"\x1b[4~", "4F00"},
        {"\x1b[7~", "4700"},    {"\x1b[8~", "4F00"},
        {"\x1b[2~", "5200"},    {"\x1b[3~", "5300"},
        {"\x1b[5~", "4900"},    {"\x1b[6~", "5100"},
        {"\x1bOP", "3B00"},     {"\x1bOS", "3E00"},
        {"\x1b[11~", "3B00"},   {"\x1b[14~", "3E00"},
        {"\x1b[15~", "3F00"},   {"\x1b[17~", "4000"},
        {"\x1b[21~", "4400"},   {"\x1b[23~", "8500"},
        {"\x1b[24~", "8600"},   {"\x1b[[A", "3B00"},
        {"\x1b[[E", "3F00"},    {"\x1b[1;5A", "8D00"},
        {"\x1b[1;5D", "7300"},  {"\x1b[1;3B", "A000"},
        {"\x1b[1;2A", "4800"},  {"\x1b[5;5~", "8400"},
        {"\x1b[1;2P", "5400"},  {"\x1b[15;5~", "6200"},
        {"\x1b[24;3~", "8C00"}, {"\x1bO2Q", "5500"},
        {"\x1b[a", "4800"},     {"\x1bOd", "7300"},
        {"\x1b[5^", "8400"},    {"\x1b[2$", "5200"},
        {"\x1b[Z", "0F00"},     {"\x1bOM", "1C0D"},
    };
    for (const Case& c : cases) EXPECT_EQ(Decode(c.bytes), c.keys) << &c.bytes[1];
}

TEST(KeyDecoder, EscAltAndBrokenSequences) {
    const Case cases[] = {
        {"\x1b", "011B"},  // a lone Esc, after the timeout
        {"\x1b\x1b", "011B 011B"},
        {"\x1bx", "2D00"},
        {"\x1bX", "2D00"},
        {"\x1b"
         "1",
         "7800"},
        {"\x1b"
         "0",
         "8100"},
        {"\x1b.", "011B 342E"},  // no Alt form: Esc, then the key
        {"\x1b[", ""},
        {"\x1b[12", ""},  // unfinished: dropped
        {"\x1b[?25h", ""},
        {"\x1b[99~", ""},
        {"\x1b[<0;1;1M", ""},                         // not keys
        {"\x1b[1\ra", "1C0D 1E61"},                   // a control byte ends a broken sequence
        {"\x1b[111111111111111111111111~b", "3062"},  // too long: dropped whole
        {"\x1b[A\x1b[B", "4800 5000"},
    };
    for (const Case& c : cases) EXPECT_EQ(Decode(c.bytes), c.keys) << &c.bytes[1];
}

TEST(KeyDecoder, Utf8ToCodePage437) {
    const Case cases[] = {
        {"\xc3\xa9", "0082"},  // é
        {"\xc3\x87", "0080"},
        {"\xe2\x96\x88", "00DB"},
        {"\xe2\x95\x94", "00C9"},
        {"\xc2\xa0", "00FF"},
        {"\xcf\x80", "00E3"},      // no-break space, pi
        {"\xe2\x82\xac", ""},      // the euro sign is not in code page 437
        {"\xe2\x98\xba", ""},      // ☺ is a picture of code 1, not a character
        {"\xf0\x9f\x98\x80", ""},  // an emoji
        {"\xc0\xa1", ""},
        {"\xe0\x80\xa1", ""},  // overlong forms: dropped
        {"\xc3", ""},
        {"\xc3x", "2D78"},  // cut short: dropped, the next byte stands
        {"\xbf\xff", ""},   // stray continuation and invalid bytes
    };
    for (const Case& c : cases) EXPECT_EQ(Decode(c.bytes), c.keys) << c.bytes;
}

TEST(KeyDecoder, PendingOnlyWhileASequenceMayContinue) {
    KeyDecoder decoder;
    std::vector<KeyEvent> keys;
    decoder.Feed('a', keys);
    EXPECT_FALSE(decoder.Pending());
    decoder.Feed(0x1B, keys);
    EXPECT_TRUE(decoder.Pending());
    decoder.Feed('[', keys);
    EXPECT_TRUE(decoder.Pending());
    decoder.Feed('A', keys);
    EXPECT_FALSE(decoder.Pending());
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[1].scan, 0x48);
}

}  // namespace
