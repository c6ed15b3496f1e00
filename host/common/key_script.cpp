/*
 * Turns a key script into BIOS key words with frame numbers, in one pass from left to right.
 * ParseKeyScript cuts the text into tokens and carries the frame of the next key along, while
 * CharacterKey and KeyCode look up the words for quoted text and named keys. Bad input ends the
 * parse with an exception, so the caller never gets a partial list.
 */
#include "host/common/key_script.h"

#include <ctype.h>
#include <strings.h>

#include <stdexcept>

#include "host/common/bios_keys.h"

namespace host {

namespace {

// A decimal number of at most 10 digits, or throws.
uint64_t Number(const std::string& digits, const std::string& token) {
    // Ten digits reach at most 9999999999, which fits in 64 bits, so stoull cannot overflow. A
    // lone "+" or "@" leaves no digits and is refused here.
    if (digits.empty() || digits.size() > 10 ||
        digits.find_first_not_of("0123456789") != std::string::npos) {
        throw std::invalid_argument("key script: bad number in \"" + token + "\"");
    }
    return std::stoull(digits);
}

}  // namespace

uint16_t CharacterKey(char character) {
    uint16_t word = TypedKeyWord(static_cast<uint8_t>(character));
    // A scan code of 0 counts as no key here; #N does not pass through this check.
    if (word >> 8 == 0) {
        throw std::invalid_argument(std::string("key script: no key types the character code ") +
                                    std::to_string(static_cast<unsigned char>(character)) +
                                    " (use #N)");
    }
    return word;
}

uint16_t KeyCode(const std::string& name) {
    // Ctrl+C takes the word from the Ctrl column; other names give the plain one.
    if (strcasecmp(name.c_str(), "Ctrl+C") == 0) return KeyNamed("c")->words[kCtrl];
    // A key named by its character is typed in quotes.
    const BiosKey* key = name.size() > 1 ? KeyNamed(name.c_str()) : nullptr;
    if (key == nullptr) throw std::invalid_argument("key script: unknown key \"" + name + "\"");
    return key->words[kPlain];
}

std::vector<ScriptKey> ParseKeyScript(const std::string& text) {
    std::vector<ScriptKey> keys;
    uint64_t next = kFirstKeyFrame;  // the frame of the next key, unless moved
    bool moved = false;              // a +N or @N waits for its key
    std::string lastMove;
    // After a key at frame 10 next is 14, so +6 puts the following key at 20.
    auto add = [&](uint16_t code, bool ctrlBreak) {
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
            // An empty "" adds no key, so a move before it still waits.
            for (size_t c = start + 1; c < end; ++c) add(CharacterKey(text[c]), false);
            i = end + 1;
            continue;
        }
        while (i < text.size() && !isspace(static_cast<unsigned char>(text[i]))) ++i;
        std::string token = text.substr(start, i - start);
        if (token[0] == '+') {
            next += Number(token.substr(1), token);
            moved = true;
            lastMove = token;
        } else if (token[0] == '@') {
            uint64_t frame = Number(token.substr(1), token);
            // Checked against the last key, not against next: after a key at 10, @12 is accepted
            // though next is 14, and @10 shares that key's frame. This keeps the list in frame
            // order.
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
            add(uint16_t(code), false);
        } else if (strcasecmp(token.c_str(), "CtrlBreak") == 0) {
            add(0, true);
        } else {
            add(KeyCode(token), false);
        }
    }
    // A move at the end has no key to act on and would otherwise be lost silently.
    if (moved) throw std::invalid_argument("key script: no key after " + lastMove);
    return keys;
}

}  // namespace host
