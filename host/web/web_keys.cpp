#include "host/web/web_keys.h"

#include <string.h>

#include "host/common/bios_keys.h"
#include "host/common/cp437.h"
#include "host/common/utf8.h"

namespace host {
namespace {

// KeyboardEvent.code names a key by its place on a US keyboard; the key table names it by what
// it types there, or as a PC keyboard's legend does.
const BiosKey* TableKey(const std::string& code) {
    if (code.size() == 4 && code.compare(0, 3, "Key") == 0) {
        const char letter[] = {char(code[3] - 'A' + 'a'), '\0'};
        return KeyNamed(letter);
    }
    if (code.size() == 6 && code.compare(0, 5, "Digit") == 0) return KeyNamed(code.c_str() + 5);
    if (code.size() == 7 && code.compare(0, 6, "Numpad") == 0 && code[6] >= '0' && code[6] <= '9') {
        return KeyNamed(("KP" + code.substr(6)).c_str());
    }
    static const char* const kOtherNames[][2] = {
        {"Minus", "-"},
        {"Equal", "="},
        {"BracketLeft", "["},
        {"BracketRight", "]"},
        {"Semicolon", ";"},
        {"Quote", "'"},
        {"Backquote", "`"},
        {"Backslash", "\\"},
        {"Comma", ","},
        {"Period", "."},
        {"Slash", "/"},
        {"Escape", "Esc"},
        {"ArrowUp", "Up"},
        {"ArrowDown", "Down"},
        {"ArrowLeft", "Left"},
        {"ArrowRight", "Right"},
        {"PageUp", "PgUp"},
        {"PageDown", "PgDn"},
        {"Insert", "Ins"},
        {"Delete", "Del"},
        {"NumpadDecimal", "KP."},
        {"NumpadAdd", "KP+"},
        {"NumpadSubtract", "KP-"},
        {"NumpadMultiply", "KP*"},
        {"NumpadDivide", "KP/"},
        {"NumpadEnter", "KPEnter"},
    };
    for (const auto& names : kOtherNames) {
        if (code == names[0]) return KeyNamed(names[1]);
    }
    // Enter, Backspace, Tab, Space, Home, End, F1 to F12: named alike. A name of one character
    // is the key table's name for a key by what it types, which no code is.
    return code.size() > 1 ? KeyNamed(code.c_str()) : nullptr;
}

// The keypad's digit keys, 0 to 9, or -1.
int KeypadDigit(const std::string& code) {
    if (code.size() == 7 && code.compare(0, 6, "Numpad") == 0 && code[6] >= '0' && code[6] <= '9')
        return code[6] - '0';
    return -1;
}

void Emit(std::vector<KeyEvent>& out, uint16_t word) { out.push_back(KeyEvent{false, word}); }

// The character typed, when key is one (KeyboardEvent.key is one character or a name such as
// "Enter", "Dead" or "Shift").
bool TypedCharacter(const std::string& key, uint8_t* code) {
    size_t pos = 0;
    char32_t character;
    return NextUtf8(key, &pos, &character) && pos == key.size() &&
           TypedCharacterCode(character, code);
}

}  // namespace

void WebKeys::KeyDown(const std::string& code, const std::string& key, unsigned modifiers,
                      std::vector<KeyEvent>& out) {
    // AltGr types the layout's characters; where it comes as Ctrl and Alt (on Windows), those
    // are not held.
    const bool altGraph = modifiers & kWebAltGraph;
    const bool alt = (modifiers & kWebAlt) && !altGraph, ctrl = (modifiers & kWebCtrl) && !altGraph;
    if (code == "Pause") {
        if (ctrl) out.push_back(KeyEvent{true, 0});  // Ctrl+Break
        return;
    }
    if (alt && KeypadDigit(code) >= 0) {
        code_ = (code_ * 10 + unsigned(KeypadDigit(code))) % 256;
        altCode_ = true;
        return;
    }
    uint8_t typed;
    const BiosKey* table = TableKey(code);
    if (table == nullptr) {
        // A key of the layout's own (the one beside the left Shift on many): its character.
        if (!alt && !ctrl && TypedCharacter(key, &typed)) Emit(out, TypedKeyWord(typed));
        return;
    }
    const bool typesText = table->name[1] == '\0' || strcmp(table->name, "Space") == 0;
    if (typesText && !alt && !ctrl) {
        // Which character the key types is the layout's; a dead key types none yet.
        if (TypedCharacter(key, &typed)) Emit(out, TypedKeyWord(typed));
        return;
    }
    const bool keypadDigit = KeypadDigit(code) >= 0 || code == "NumpadDecimal";
    bool shifted = modifiers & kWebShift;
    if (keypadDigit && (modifiers & kWebNumLock)) shifted = !shifted;
    const KeyColumn column = alt ? kAlt : ctrl ? kCtrl : shifted ? kShift : kPlain;
    if (table->words[column] != 0) Emit(out, table->words[column]);
}

void WebKeys::KeyUp(const std::string& code, std::vector<KeyEvent>& out) {
    if (code != "AltLeft" && code != "AltRight") return;
    // Alt released after keypad digits: the character of that code, with no key's scan code.
    if (altCode_) Emit(out, uint16_t(code_));
    altCode_ = false;
    code_ = 0;
}

void WebKeys::Paste(const std::string& text, std::vector<KeyEvent>& out) {
    const uint16_t enter = KeyNamed("Enter")->words[kPlain], tab = KeyNamed("Tab")->words[kPlain];
    size_t pos = 0;
    char32_t character, before = 0;
    while (pos < text.size()) {
        if (!NextUtf8(text, &pos, &character)) {
            ++pos;  // a byte that is no UTF-8 types nothing
            continue;
        }
        uint8_t code;
        if (character == U'\n' && before == U'\r') {
            // the second half of CR LF
        } else if (character == U'\r' || character == U'\n') {
            Emit(out, enter);
        } else if (character == U'\t') {
            Emit(out, tab);
        } else if (TypedCharacterCode(character, &code)) {
            Emit(out, TypedKeyWord(code));
        }
        before = character;
    }
}

}  // namespace host
