// libFuzzer target: any byte sequence, fed in any split and followed by timeouts, gives only
// kKeys that the PC keyboard BIOS can hand out.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <array>
#include <vector>

#include "host/common/key_decoder.h"

namespace {

// The characters each key of a US keyboard types: plain, with Shift, with Ctrl.
struct Key {
    uint8_t scan;
    const char* characters;
};
const Key kKeys[] = {
    {0x01, "\x1b"},    {0x02, "1!"},     {0x03, "2@"},       {0x04, "3#"},       {0x05, "4$"},
    {0x06, "5%"},      {0x07, "6^\x1e"}, {0x08, "7&"},       {0x09, "8*"},       {0x0A, "9("},
    {0x0B, "0)"},      {0x0C, "-_\x1f"}, {0x0D, "=+"},       {0x0E, "\x08\x7f"}, {0x0F, "\x09"},
    {0x10, "qQ\x11"},  {0x11, "wW\x17"}, {0x12, "eE\x05"},   {0x13, "rR\x12"},   {0x14, "tT\x14"},
    {0x15, "yY\x19"},  {0x16, "uU\x15"}, {0x17, "iI\x09"},   {0x18, "oO\x0f"},   {0x19, "pP\x10"},
    {0x1A, "[{\x1b"},  {0x1B, "]}\x1d"}, {0x1C, "\x0d\x0a"}, {0x1E, "aA\x01"},   {0x1F, "sS\x13"},
    {0x20, "dD\x04"},  {0x21, "fF\x06"}, {0x22, "gG\x07"},   {0x23, "hH\x08"},   {0x24, "jJ\x0a"},
    {0x25, "kK\x0b"},  {0x26, "lL\x0c"}, {0x27, ";:"},       {0x28, "'\""},      {0x29, "`~"},
    {0x2B, "\\|\x1c"}, {0x2C, "zZ\x1a"}, {0x2D, "xX\x18"},   {0x2E, "cC\x03"},   {0x2F, "vV\x16"},
    {0x30, "bB\x02"},  {0x31, "nN\x0e"}, {0x32, "mM\x0d"},   {0x33, ",<"},       {0x34, ".>"},
    {0x35, "/?"},      {0x39, " "},
};

// Scan codes of the kKeys that give character 0: Ctrl+2, Shift+Tab, Alt with a letter, the
// function and cursor kKeys alone and with Shift, Ctrl or Alt.
bool IsExtended(uint8_t scan) {
    static const uint8_t ranges[][2] = {
        {0x03, 0x03}, {0x0F, 0x0F}, {0x10, 0x19}, {0x1E, 0x26}, {0x2C, 0x32}, {0x3B, 0x44},
        {0x47, 0x49}, {0x4B, 0x4B}, {0x4D, 0x4D}, {0x4F, 0x53}, {0x54, 0x71}, {0x73, 0x8D},
        {0x91, 0x93}, {0x97, 0x99}, {0x9B, 0x9B}, {0x9D, 0x9D}, {0x9F, 0xA3},
    };
    for (const auto& r : ranges) {
        if (scan >= r[0] && scan <= r[1]) return true;
    }
    return false;
}

bool IsBiosKey(const host::KeyEvent& k) {
    if (k.ctrlBreak) return k.word == 0;
    const uint8_t scan = uint8_t(k.word >> 8), character = uint8_t(k.word);
    if (character == 0) return IsExtended(scan);
    // Typed with Alt on the numeric keypad, or a character beyond ASCII typed as text: code page
    // 437's upper half, and its pilcrow and section sign.
    if (scan == 0) return character >= 0x80 || character == 0x14 || character == 0x15;
    // The characters of each scan code, looked up once: every key of every input asks.
    static const auto characters = [] {
        std::array<const char*, 256> byScan{};
        for (const Key& key : kKeys) byScan[key.scan] = key.characters;
        return byScan;
    }();
    const char* typed = characters[scan];
    return typed != nullptr && strchr(typed, character) != nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first byte chooses where the input pauses long enough for the Esc timeout.
    uint8_t pauseEvery = size > 0 ? data[0] : 0;
    host::KeyDecoder decoder;
    std::vector<host::KeyEvent> out;
    out.reserve(size + 1);  // room for the keys of most inputs, so that a run allocates once
    for (size_t i = 1; i < size; ++i) {
        decoder.Feed(data[i], out);
        if (pauseEvery != 0 && i % pauseEvery == 0 && decoder.Pending()) decoder.Timeout(out);
    }
    decoder.Timeout(out);
    if (decoder.Pending()) abort();
    for (const host::KeyEvent& k : out) {
        if (!IsBiosKey(k)) abort();
    }
    return 0;
}
