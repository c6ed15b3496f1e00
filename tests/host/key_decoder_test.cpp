#include "host/common/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using host::KeyDecoder;
using host::KeyEvent;

std::string KeysText(const std::vector<KeyEvent>& keys) {
    std::string text;
    for (const KeyEvent& k : keys) {
        char pair[16];
        if (k.ctrlBreak) {
            snprintf(pair, sizeof pair, "break");
        } else {
            snprintf(pair, sizeof pair, "%04X", k.word);
        }
        text += text.empty() ? "" : " ";
        text += pair;
    }
    return text;
}

// The keys a byte string gives, as BIOS words in hex, "break" for Ctrl+Break; the decoder
// times out at the end, as the front end does when no more bytes come.
std::string Decode(const std::string& bytes) {
    KeyDecoder decoder;
    std::vector<KeyEvent> keys;
    decoder.Feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), keys);
    decoder.Timeout(keys);
    return KeysText(keys);
}

// The input in parts, with the Esc timeout between them: the keys, then " | " and the replies,
// each as its introducer ("[", "]" or "P") and its text.
std::string DecodeParts(const std::vector<std::string>& parts, bool byteByByte) {
    KeyDecoder decoder;
    std::vector<KeyEvent> keys;
    for (const std::string& part : parts) {
        for (size_t i = 0; i < part.size(); i += byteByByte ? 1 : part.size()) {
            size_t count = byteByByte ? 1 : part.size();
            decoder.Feed(reinterpret_cast<const uint8_t*>(part.data()) + i, count, keys);
        }
        decoder.Timeout(keys);
    }
    std::string text = KeysText(keys) + " |";
    for (const host::TerminalReply& reply : decoder.TakeReplies()) {
        const char* introducer = reply.kind == host::TerminalReply::Kind::kCsi   ? "["
                                 : reply.kind == host::TerminalReply::Kind::kOsc ? "]"
                                                                                 : "P";
        text += std::string(" ") + introducer + reply.text;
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
        {"\x1b[12", ""},    // unfinished: dropped
        {"\x1b[?25h", ""},  // a reply to nothing asked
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
    EXPECT_EQ(keys[1].word, 0x4800);  // Up
}

// The terminal's replies come on the input with the keys, at any time and in any split, with
// every terminator that terminals send: each is taken out whole, and no part of one is a key.
TEST(KeyDecoder, TakesTheTerminalsRepliesOutOfTheKeys) {
    const std::string longest(256, '0');
    const struct {
        const char* what;
        std::vector<std::string> parts;  // the input, with the Esc timeout after each part
        std::string decoded;
    } cases[] = {
        {"OSC ended by ST", {"\x1b]4;0;rgb:0000/0000/0000\x1b\\"}, " | ]4;0;rgb:0000/0000/0000"},
        {"OSC ended by BEL", {"\x1b]4;1;rgb:cdcd/0000/0000\x07"}, " | ]4;1;rgb:cdcd/0000/0000"},
        {"OSC ended by the next reply's Esc",
         {"\x1b]4;0;rgb:0000/0000/0000\x1b\x1b]4;1;rgb:cd/00/00\x1b\x1b[?1;2c"},
         " | ]4;0;rgb:0000/0000/0000 ]4;1;rgb:cd/00/00 [?1;2c"},
        {"OSC ended by a lone Esc, then a key",
         {"\x1b]4;0;rgb:00/00/00\x1b", "x"},
         "2D78 | ]4;0;rgb:00/00/00"},
        {"OSC cut short by a key's sequence", {"\x1b]4;0;rgb:00\x1b[A"}, "4800 | ]4;0;rgb:00"},
        {"XTVERSION, DECRQSS, DECRQM and DA1",
         {"\x1bP>|XTerm(379)\x1b\\\x1bP1$r2 q\x1b\\\x1b[?2026;0$y"
          "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c"},
         " | P>|XTerm(379) P1$r2 q [?2026;0$y [?64;1;2;6;9;15;16;17;18;21;22;28c"},
        {"keys among the replies",
         {"a\x1b]4;0;rgb:0/0/0\x07"
          "b\x1b[A\x1bP0$r\x1b\\\r"},
         "1E61 3062 4800 1C0D | ]4;0;rgb:0/0/0 P0$r"},
        {"a reply split by a pause of a slow link",
         {"\x1b]4;0;rgb:00", "00/0000/0000", "\x1b\\"},
         " | ]4;0;rgb:0000/0000/0000"},
        {"ST split by a pause", {"\x1bP>|XTerm(379)\x1b", "\\a"}, "1E61 | P>|XTerm(379)"},
        {"an Esc typed before the replies",
         {"\x1b", "\x1b]4;0;rgb:00/00/00\x1b\\\x1b[?6c"},
         "011B | ]4;0;rgb:00/00/00 [?6c"},
        {"an Esc typed right before them",
         {"\x1b\x1b]4;0;rgb:00/00/00\x1b\\"},
         "011B | ]4;0;rgb:00/00/00"},
        // Esc with "P" or "]" and nothing after them in time: Alt+P; Esc and "]".
        {"Alt+P", {"\x1bP"}, "1900 |"},
        {"Esc and ]", {"\x1b]"}, "011B 1B5D |"},
        {"Alt+P and Enter", {"\x1bP\r"}, "1900 1C0D |"},
        {"Alt+P and Esc", {"\x1bP\x1b"}, "1900 011B |"},
        {"the longest reply",
         {"\x1b]4;" + longest.substr(2) + "\x07"},
         " | ]4;" + longest.substr(2)},
        {"a reply too long: dropped",
         {"\x1b]4;" + longest +
          "\x07"
          "a"},
         "1E61 |"},
        {"a control byte ends a reply: keys again", {"\x1b]4;0;rg\rx"}, "1C0D 2D78 |"},
        {"CAN cancels a string", {"\x1bP>|X\x18y"}, "1579 |"},
        {"DECRQM's y is no key", {"\x1b[?2026;2$y"}, " | [?2026;2$y"},
    };
    for (const auto& c : cases) {
        for (bool byteByByte : {false, true}) {
            EXPECT_EQ(DecodeParts(c.parts, byteByByte), c.decoded)
                << c.what << (byteByByte ? ", byte by byte" : "");
        }
    }
}

// What a program that asks whether a key waits is told: the end of a reply that only a lone Esc
// may have ended is no key, yet it still times out.
TEST(KeyDecoder, AReplysLastEscIsNoKeyWaiting) {
    KeyDecoder decoder;
    std::vector<KeyEvent> keys;
    const std::string reply = "\x1b]4;0;rgb:00/00/00\x1b";
    decoder.Feed(reinterpret_cast<const uint8_t*>(reply.data()), reply.size(), keys);
    EXPECT_TRUE(decoder.Pending());
    EXPECT_FALSE(decoder.KeyMayFollow());
    decoder.Timeout(keys);
    EXPECT_FALSE(decoder.Pending());
    EXPECT_TRUE(keys.empty());
    EXPECT_EQ(decoder.TakeReplies().size(), 1u);
    // A reply begun waits for its end without a key waiting.
    decoder.Feed(reinterpret_cast<const uint8_t*>("\x1bP>|k"), 5, keys);
    EXPECT_FALSE(decoder.Pending());
    EXPECT_FALSE(decoder.KeyMayFollow());
    EXPECT_TRUE(keys.empty());
}

}  // namespace
