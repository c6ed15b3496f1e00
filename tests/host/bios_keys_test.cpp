// One key table behind both ways in: a key-script token and the terminal bytes of the same key
// give the same BIOS pair, so that the scripted and the typed paths cannot drift apart.
#include "host/common/bios_keys.h"

#include <gtest/gtest.h>

#include <stdio.h>

#include <memory>
#include <string>
#include <vector>

#include "host/common/key_decoder.h"
#include "host/common/key_event.h"
#include "host/common/key_script.h"
#include "machine/emulated/pc.h"

namespace host {
namespace {

// Keys as BIOS words in hex, "break" for Ctrl+Break.
std::string Pair(bool ctrlBreak, uint16_t word) {
    char text[8];
    snprintf(text, sizeof text, "%04X", word);
    return ctrlBreak ? "break" : text;
}

std::vector<std::string> Scripted(const std::string& script) {
    std::vector<std::string> pairs;
    for (const ScriptKey& key : ParseKeyScript(script)) {
        pairs.push_back(Pair(key.ctrlBreak, key.code));
    }
    return pairs;
}

std::vector<std::string> Typed(const std::string& bytes) {
    KeyDecoder decoder;
    std::vector<KeyEvent> keys;
    decoder.Feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), keys);
    decoder.Timeout(keys);
    std::vector<std::string> pairs;
    for (const KeyEvent& key : keys) {
        pairs.push_back(Pair(key.ctrlBreak, key.word));
    }
    return pairs;
}

TEST(BiosKeys, EveryNamedKeyGivesThePairOfItsTerminalBytes) {
    const struct {
        const char* token;
        const char* bytes;  // as xterm sends them
    } cases[] = {
        {"Enter", "\r"},       {"Esc", "\x1b"},     {"Backspace", "\x7f"}, {"Tab", "\t"},
        {"Space", " "},        {"Up", "\x1b[A"},    {"Down", "\x1b[B"},    {"Left", "\x1b[D"},
        {"Right", "\x1b[C"},   {"Home", "\x1b[H"},  {"End", "\x1b[F"},     {"PgUp", "\x1b[5~"},
        {"PgDn", "\x1b[6~"},   {"Ins", "\x1b[2~"},  {"Del", "\x1b[3~"},    {"F1", "\x1bOP"},
        {"F2", "\x1bOQ"},      {"F3", "\x1bOR"},    {"F4", "\x1bOS"},      {"F5", "\x1b[15~"},
        {"F6", "\x1b[17~"},    {"F7", "\x1b[18~"},  {"F8", "\x1b[19~"},    {"F9", "\x1b[20~"},
        {"F10", "\x1b[21~"},   {"F11", "\x1b[23~"}, {"F12", "\x1b[24~"},   {"Ctrl+C", "\x03"},
        {"CtrlBreak", "\x1c"},
    };
    for (const auto& c : cases) {
        const std::vector<std::string> scripted = Scripted(c.token);
        EXPECT_EQ(scripted.size(), 1u) << c.token;
        EXPECT_EQ(scripted, Typed(c.bytes)) << c.token;
    }
}

TEST(BiosKeys, EveryPrintableCharacterGivesThePairItIsTypedWith) {
    for (char c = ' '; c < 0x7F; ++c) {
        if (c == '"') continue;  // the script's quote: it cannot stand in a quoted text
        const std::string character(1, c);
        const std::vector<std::string> scripted = Scripted('"' + character + '"');
        EXPECT_EQ(scripted, Typed(character)) << character;
        EXPECT_EQ(Typed(character), std::vector<std::string>{Pair(false, CharacterKey(c))});
        EXPECT_NE(CharacterKey(c) >> 8, 0) << character << " has a key on the US layout";
    }
}

// Typed keys reach the BIOS buffer as their words, in order; Ctrl+Break among them empties the
// buffer of those typed before it and leaves its zero word, with those typed after it behind.
TEST(BiosKeys, TypedKeysReachTheBufferInOrder) {
    emulated::Pc pc(std::make_unique<emulated::VirtualClock>(), "/nonexistent");
    pc.TakeInterrupts();
    KeyDecoder decoder;
    std::vector<KeyEvent> keys;
    const std::string bytes =
        "ab\x1c"
        "c\x1b[A";
    decoder.Feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), keys);
    decoder.Timeout(keys);
    DeliverKeys(keys, pc.keyboard());
    std::vector<uint16_t> read;
    while (pc.keyboard().KeyAvailable()) read.push_back(pc.keyboard().ReadKey());
    EXPECT_EQ(read, (std::vector<uint16_t>{0x0000, 0x2E63, 0x4800}));
    EXPECT_TRUE(pc.BreakPressed());
}

// What a window front end looks up: a key by its name, in any case, and the pair for the shift
// keys held with it.
TEST(BiosKeys, KeysByNameWithTheirShiftKeys) {
    const struct {
        const char* name;
        uint16_t plain, shift, ctrl, alt;
    } cases[] = {
        {"a", 0x1E61, 0x1E41, 0x1E01, 0x1E00},       {"2", 0x0332, 0x0340, 0x0300, 0x7900},
        {"tab", 0x0F09, 0x0F00, 0x9400, 0xA500},     {"ENTER", 0x1C0D, 0x1C0D, 0x1C0A, 0x1C00},
        {"f12", 0x8600, 0x8800, 0x8A00, 0x8C00},     {";", 0x273B, 0x273A, 0x0000, 0x2700},
        {"kp7", 0x4700, 0x4737, 0x7700, 0x0000},     {"KP+", 0x4E2B, 0x4E2B, 0x9000, 0x4E00},
        {"KPEnter", 0xE00D, 0xE00D, 0xE00A, 0xA600},
    };
    for (const auto& c : cases) {
        const BiosKey* key = KeyNamed(c.name);
        ASSERT_NE(key, nullptr) << c.name;
        EXPECT_EQ(std::vector<uint16_t>(key->words, key->words + 4),
                  (std::vector<uint16_t>{c.plain, c.shift, c.ctrl, c.alt}))
            << c.name;
    }
    EXPECT_EQ(KeyNamed("Shift"), nullptr);
    // The keypad's Home gives the grey Home's word, which is the grey key's.
    KeyColumn column;
    EXPECT_STREQ(KeyGiving(0x4700, &column)->name, "Home");
    EXPECT_STREQ(KeyGiving(0x4737, &column)->name, "KP7");
    EXPECT_EQ(column, kShift);
}

}  // namespace
}  // namespace host
