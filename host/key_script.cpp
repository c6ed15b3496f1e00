/*
 * Turns the text of a key script into a list of keys, each with the frame it is due.
 * ParseKeyScript walks the text token by token: quoted text goes through CharacterKey, names
 * through KeyCode, while +N and @N only move the frame held for the next key. Anything malformed
 * throws std::invalid_argument, so a caller never gets a partial list.
 */
#include "host/key_script.h"

#include <ctype.h>
#include <string.h>

#include <stdexcept>

namespace host {

namespace {

struct NamedKey {
    const char* name;
    // Scan code in the high byte, character in the low: Enter is scan 1Ch with 0Dh, and Up has
    // character 0.
    uint16_t code;
};

const NamedKey kNamedKeys[] = {
    {"Enter", 0x1C0D}, {"Esc", 0x011B},  {"Backspace", 0x0E08}, {"Tab", 0x0F09},
    {"Space", 0x3920}, {"Up", 0x4800},   {"Down", 0x5000},      {"Left", 0x4B00},
    {"Right", 0x4D00}, {"Home", 0x4700}, {"End", 0x4F00},       {"PgUp", 0x4900},
    {"PgDn", 0x5100},  {"Ins", 0x5200},  {"Del", 0x5300},       {"F1", 0x3B00},
    {"F2", 0x3C00},    {"F3", 0x3D00},   {"F4", 0x3E00},        {"F5", 0x3F00},
    {"F6", 0x4000},    {"F7", 0x4100},   {"F8", 0x4200},        {"F9", 0x4300},
    {"F10", 0x4400},   {"F11", 0x8500},  {"F12", 0x8600},       {"Ctrl+C", 0x2E03},
};

// US layout: the scan code of the key that types each printable character, unshifted or shifted.
uint8_t ScanCode(char c) {
    static const char* const kRows[] = {
        // scan codes 02h-0Dh, 10h-1Bh, 1Eh-29h, 2Bh-35h
        "1234567890-=",
        "qwertyuiop[]",
        "asdfghjkl;'`",
        "\\zxcvbnm,./",
    };
    // Row by row and place by place the same keys as kRows, so one kFirstScan serves both; a
    // change to one table needs the same in the other.
    static const char* const kShiftedRows[] = {
        "!@#$%^&*()_+",
        "QWERTYUIOP{}",
        "ASDFGHJKL:\"~",
        "|ZXCVBNM<>?",
    };
    static const uint8_t kFirstScan[] = {0x02, 0x10, 0x1E, 0x2B};
    if (c == ' ') return 0x39;
    for (int row = 0; row < 4; ++row) {
        if (const char* at = strchr(kRows[row], c))
            return uint8_t(kFirstScan[row] + (at - kRows[row]));
        if (const char* at = strchr(kShiftedRows[row], c)) {
            // For 'S' the row is 2 and the offset 1, so the scan code is 1Eh + 1 = 1Fh, the same
            // as for 's'.
            return uint8_t(kFirstScan[row] + (at - kShiftedRows[row]));
        }
    }
    return 0;
}

bool EqualNoCase(const std::string& a, const char* b) {
    size_t n = strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
        // tolower is undefined for negative values, which a plain char above 7Fh can have, hence
        // the casts.
        if (tolower(static_cast<unsigned char>(a[i])) !=
            tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

// A decimal number of at most 10 digits, or throws.
uint64_t Number(const std::string& digits, const std::string& token) {
    // Ten digits always fit in 64 bits, so stoull cannot overflow; the digit test also refuses the
    // signs and spaces that stoull would accept.
    if (digits.empty() || digits.size() > 10 ||
        digits.find_first_not_of("0123456789") != std::string::npos) {
        throw std::invalid_argument("key script: bad number in \"" + token + "\"");
    }
    return std::stoull(digits);
}

}  // namespace

uint16_t CharacterKey(char character) {
    uint8_t scan = ScanCode(character);
    // Character 0 needs its own test: strchr finds the terminating zero of the first row, so its
    // scan code is not 0.
    if (scan == 0 || character == 0) {
        throw std::invalid_argument(std::string("key script: no key types the character code ") +
                                    std::to_string(static_cast<unsigned char>(character)) +
                                    " (use #N)");
    }
    return uint16_t(scan << 8 | static_cast<unsigned char>(character));
}

uint16_t KeyCode(const std::string& name) {
    for (const NamedKey& key : kNamedKeys) {
        if (EqualNoCase(name, key.name)) return key.code;
    }
    throw std::invalid_argument("key script: unknown key \"" + name + "\"");
}

std::vector<ScriptKey> ParseKeyScript(const std::string& text) {
    std::vector<ScriptKey> keys;
    uint64_t next = kFirstKeyFrame;  // the frame of the next key, unless moved
    bool moved = false;              // a +N or @N waits for its key
    std::string lastMove;
    auto add = [&](uint16_t code, bool ctrlBreak) {
        // The key takes the frame held in next, which then moves on by the usual spacing; a
        // pending move is thereby used up.
        keys.push_back(ScriptKey{next, code, ctrlBreak});
        next += kKeySpacing;
        moved = false;
    };
    size_t i = 0;
    while (i < text.size()) {
        if (isspace(static_cast<unsigned char>(text[i]))) {
            ++i;
            continue;
        }
        size_t start = i;
        if (text[i] == '"') {
            size_t end = text.find('"', i + 1);
            if (end == std::string::npos) {
                throw std::invalid_argument("key script: unterminated text " + text.substr(start));
            }
            if (end + 1 < text.size() && !isspace(static_cast<unsigned char>(text[end + 1]))) {
                throw std::invalid_argument("key script: no space after " +
                                            text.substr(start, end + 1 - start));
            }
            // There is no escape inside quotes, so a quote character has to be written as #34.
            // Empty text adds no key and leaves a pending move waiting.
            for (size_t c = start + 1; c < end; ++c) add(CharacterKey(text[c]), false);
            i = end + 1;
            continue;
        }
        while (i < text.size() && !isspace(static_cast<unsigned char>(text[i]))) ++i;
        std::string token = text.substr(start, i - start);
        if (token[0] == '+') {
            // Counts on top of the spacing already added after the last key, and several in a row
            // add up.
            next += Number(token.substr(1), token);
            moved = true;
            lastMove = token;
        } else if (token[0] == '@') {
            uint64_t frame = Number(token.substr(1), token);
            // The same frame as the last key is allowed, an earlier one is not, which keeps the
            // list in frame order.
            if (!keys.empty() && frame < keys.back().frame) {
                throw std::invalid_argument("key script: " + token +
                                            " comes before the key ahead of it");
            }
            next = frame;
            moved = true;
            lastMove = token;
        } else if (token[0] == '#' && token.size() > 1) {
            uint64_t code = Number(token.substr(1), token);
            if (code > 255) throw std::invalid_argument("key script: " + token + " is over 255");
            // The scan code stays 0: #65 gives 0041h, where a quoted A gives 1E41h.
            add(uint16_t(code), false);
        } else if (EqualNoCase(token, "CtrlBreak")) {
            add(0, true);
        } else {
            add(KeyCode(token), false);
        }
    }
    if (moved) throw std::invalid_argument("key script: no key after " + lastMove);
    return keys;
}

}  // namespace host
