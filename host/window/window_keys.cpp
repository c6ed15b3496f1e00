#include "host/window/window_keys.h"

#include <SDL_keyboard.h>
#include <string.h>

#include <string>

#include "host/common/bios_keys.h"
#include "host/common/cp437.h"
#include "host/common/utf8.h"

namespace host {
namespace {

// SDL names its keys much as the key table does: the keys that type a character by that
// character, in capitals; a few others otherwise.
const BiosKey* TableKey(SDL_Scancode scancode) {
    std::string name = SDL_GetScancodeName(scancode);
    if (name.size() == 1) {
        name[0] = char(tolower(static_cast<unsigned char>(name[0])));
    } else if (name.compare(0, 7, "Keypad ") == 0) {
        name = "KP" + name.substr(7);
    } else {
        static const char* const kOtherNames[][2] = {
            {"Return", "Enter"},  {"Escape", "Esc"}, {"PageUp", "PgUp"},
            {"PageDown", "PgDn"}, {"Insert", "Ins"}, {"Delete", "Del"},
        };
        for (const auto& names : kOtherNames) {
            if (name == names[0]) name = names[1];
        }
    }
    return name.empty() ? nullptr : KeyNamed(name.c_str());
}

// The keypad's digit keys, 0 to 9, or -1.
int KeypadDigit(SDL_Scancode scancode) {
    if (scancode == SDL_SCANCODE_KP_0) return 0;
    if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9) {
        return scancode - SDL_SCANCODE_KP_1 + 1;
    }
    return -1;
}

void Emit(std::vector<KeyEvent>& out, uint16_t word) { out.push_back(KeyEvent{false, word}); }

}  // namespace

void WindowKeys::EndPendingAlt(std::vector<KeyEvent>& out) {
    if (pendingAlt_ != nullptr && pendingAlt_->words[kAlt] != 0)
        Emit(out, pendingAlt_->words[kAlt]);
    pendingAlt_ = nullptr;
}

void WindowKeys::KeyDown(SDL_Scancode scancode, uint16_t modifiers, std::vector<KeyEvent>& out) {
    EndPendingAlt(out);
    // AltGr (KMOD_MODE) is no Alt: it types characters of the layout, which come as text.
    const bool alt = modifiers & KMOD_ALT, ctrl = modifiers & KMOD_CTRL;
    const bool shift = modifiers & KMOD_SHIFT;
    swallowText_ = true;
    if (scancode == SDL_SCANCODE_PAUSE) {
        if (ctrl) out.push_back(KeyEvent{true, 0});  // Ctrl+Break
        return;
    }
    if (alt && KeypadDigit(scancode) >= 0) {
        code_ = (code_ * 10 + unsigned(KeypadDigit(scancode))) % 256;
        altCode_ = true;
        return;
    }
    const BiosKey* key = TableKey(scancode);
    if (key == nullptr) {
        swallowText_ = false;  // a key of the layout's own: its text, if any, says what it is
        return;
    }
    const bool letter = key->name[1] == '\0' && key->name[0] >= 'a' && key->name[0] <= 'z';
    const bool keypadDigit = KeypadDigit(scancode) >= 0 || scancode == SDL_SCANCODE_KP_PERIOD;
    bool shifted = shift;
    if (letter && (modifiers & KMOD_CAPS)) shifted = !shifted;
    if (keypadDigit && (modifiers & KMOD_NUM)) shifted = !shifted;
    const KeyColumn column = alt ? kAlt : ctrl ? kCtrl : shifted ? kShift : kPlain;
    const bool typesText = key->name[1] == '\0' || strcmp(key->name, "Space") == 0;
    if (typesText && column != kAlt && column != kCtrl) {
        // Which character the key types is the layout's: it comes as text.
        swallowText_ = false;
        return;
    }
    if (typesText && (modifiers & KMOD_ALT) == KMOD_RALT && !ctrl) {
        // The right Alt is AltGr on many layouts: what its text says decides (EndPendingAlt).
        pendingAlt_ = key;
        swallowText_ = false;
        return;
    }
    if (key->words[column] != 0) Emit(out, key->words[column]);
}

void WindowKeys::KeyUp(SDL_Scancode scancode, std::vector<KeyEvent>& out) {
    EndPendingAlt(out);
    swallowText_ = false;  // a key's text comes before any key goes up
    if (scancode != SDL_SCANCODE_LALT && scancode != SDL_SCANCODE_RALT) return;
    // Alt released after keypad digits: the character of that code, with no key's scan code.
    if (altCode_) Emit(out, uint16_t(code_));
    altCode_ = false;
    code_ = 0;
}

void WindowKeys::Text(const char* utf8, std::vector<KeyEvent>& out) {
    // The text of a key that has given its word already (Ctrl or Alt with it, the keypad).
    if (swallowText_) {
        swallowText_ = false;
        return;
    }
    const std::string text = utf8;
    size_t pos = 0;
    char32_t character;
    if (pendingAlt_ != nullptr) {
        // The right Alt with a key: Alt, when the text is the key's own character (as with no
        // AltGr on the US layout); else AltGr, which typed the text's character.
        const BiosKey* key = pendingAlt_;
        size_t first = 0;
        const bool own =
            NextUtf8(text, &first, &character) && first == text.size() &&
            (character == (key->words[kPlain] & 0xFF) || character == (key->words[kShift] & 0xFF));
        if (own) {
            EndPendingAlt(out);
            return;
        }
        pendingAlt_ = nullptr;
    }
    while (pos < text.size()) {
        if (!NextUtf8(text, &pos, &character)) break;
        uint8_t code;
        if (TypedCharacterCode(character, &code)) Emit(out, TypedKeyWord(code));
    }
}

}  // namespace host
