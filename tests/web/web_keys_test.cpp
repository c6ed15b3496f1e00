// A browser's keyboard events as the page gets them (KeyboardEvent.code, .key and the modifier
// state), and pasted text, to the BIOS pairs that reach the keyboard.
#include "host/web/web_keys.h"

#include <gtest/gtest.h>

#include <stdio.h>

#include <string>
#include <vector>

namespace host {
namespace {

struct Event {
    bool down;
    const char* code;
    const char* key;
    unsigned modifiers;
};
Event Down(const char* code, const char* key, unsigned modifiers = 0) {
    return {true, code, key, modifiers};
}
Event Up(const char* code) { return {false, code, "", 0}; }

// The pairs as "scan:char" hex words, "break" for Ctrl+Break.
std::string Words(const std::vector<KeyEvent>& out) {
    std::string words;
    for (const KeyEvent& key : out) {
        char word[8];
        snprintf(word, sizeof word, "%04X", unsigned(key.word));
        words += (words.empty() ? "" : " ") + (key.ctrlBreak ? std::string("break") : word);
    }
    return words;
}

std::string Pairs(const std::vector<Event>& events) {
    WebKeys keys;
    std::vector<KeyEvent> out;
    for (const Event& e : events) {
        if (e.down) {
            keys.KeyDown(e.code, e.key, e.modifiers, out);
        } else {
            keys.KeyUp(e.code, out);
        }
    }
    return Words(out);
}

TEST(WebKeys, KeysAsThePcKeyboardGivesThem) {
    const struct {
        const char* what;
        std::vector<Event> events;
        const char* pairs;
    } cases[] = {
        // What a character's key types is the layout's (key); which key types it on the US
        // layout gives the scan code.
        {"letter", {Down("KeyA", "a")}, "1E61"},
        {"Shift", {Down("ShiftLeft", "Shift", kWebShift), Down("KeyA", "A", kWebShift)}, "1E41"},
        {"Caps Lock", {Down("KeyA", "A", kWebCapsLock)}, "1E41"},
        {"Shift and digit", {Down("Digit2", "@", kWebShift)}, "0340"},
        {"another layout's letter", {Down("KeyQ", "a")}, "1E61"},
        {"the key beside the left Shift", {Down("IntlBackslash", "<")}, "333C"},
        {"beyond ASCII, in code page 437", {Down("Semicolon", "\xC3\xB6")}, "0094"},
        {"outside code page 437", {Down("KeyE", "\xE2\x82\xAC", kWebAltGraph)}, ""},
        {"a dead key, then its character",
         {Down("BracketLeft", "Dead"), Down("KeyE", "\xC3\xA9")},
         "0082"},
        // AltGr types characters: alone on Linux, with Ctrl and Alt on Windows.
        {"AltGr", {Down("Digit7", "{", kWebAltGraph)}, "1A7B"},
        {"AltGr as Ctrl and Alt", {Down("KeyQ", "@", kWebAltGraph | kWebCtrl | kWebAlt)}, "0340"},
        // With Ctrl or Alt the key's place decides, through the table.
        {"Ctrl and letter", {Down("KeyA", "a", kWebCtrl)}, "1E01"},
        {"Alt and letter", {Down("KeyA", "a", kWebAlt)}, "1E00"},
        {"Alt before Ctrl", {Down("KeyA", "a", kWebCtrl | kWebAlt)}, "1E00"},
        {"Ctrl and 2", {Down("Digit2", "2", kWebCtrl)}, "0300"},
        {"Ctrl and a key without a Ctrl word", {Down("Digit1", "1", kWebCtrl)}, ""},
        {"Space", {Down("Space", " ")}, "3920"},
        {"Enter, Ctrl and Enter",
         {Down("Enter", "Enter"), Down("Enter", "Enter", kWebCtrl)},
         "1C0D 1C0A"},
        {"Esc, Backspace, Tab",
         {Down("Escape", "Escape"), Down("Backspace", "Backspace"), Down("Tab", "Tab")},
         "011B 0E08 0F09"},
        {"Shift and Tab", {Down("Tab", "Tab", kWebShift)}, "0F00"},
        {"the grey cursor keys",
         {Down("ArrowUp", "ArrowUp"), Down("ArrowRight", "ArrowRight", kWebCtrl),
          Down("PageDown", "PageDown"), Down("Delete", "Delete")},
         "4800 7400 5100 5300"},
        {"function keys",
         {Down("F1", "F1"), Down("F1", "F1", kWebShift), Down("F10", "F10", kWebAlt)},
         "3B00 5400 7100"},
        // The keypad: Num Lock swaps its digits' plain and Shift words.
        {"keypad 8", {Down("Numpad8", "ArrowUp")}, "4800"},
        {"keypad 8, Num Lock", {Down("Numpad8", "8", kWebNumLock)}, "4838"},
        {"keypad point, Num Lock", {Down("NumpadDecimal", ".", kWebNumLock)}, "532E"},
        {"keypad +, Enter, /",
         {Down("NumpadAdd", "+"), Down("NumpadEnter", "Enter"), Down("NumpadDivide", "/")},
         "4E2B E00D E02F"},
        {"Alt and keypad digits",
         {Down("AltLeft", "Alt", kWebAlt), Down("Numpad1", "1", kWebAlt | kWebNumLock),
          Down("Numpad3", "3", kWebAlt | kWebNumLock), Down("Numpad0", "0", kWebAlt | kWebNumLock),
          Up("Numpad0"), Up("AltLeft")},
         "0082"},
        {"Alt and keypad digits, mod 256",
         {Down("Numpad3", "3", kWebAlt), Down("Numpad0", "0", kWebAlt),
          Down("Numpad0", "0", kWebAlt), Up("AltRight")},
         "002C"},
        {"Alt alone", {Down("AltLeft", "Alt", kWebAlt), Up("AltLeft")}, ""},
        {"Ctrl and Pause",
         {Down("ControlLeft", "Control", kWebCtrl), Down("Pause", "Pause", kWebCtrl)},
         "break"},
        {"Pause alone", {Down("Pause", "Pause")}, ""},
        {"the modifiers themselves",
         {Down("ShiftLeft", "Shift", kWebShift), Down("AltRight", "AltGraph", kWebAltGraph),
          Down("CapsLock", "CapsLock", kWebCapsLock), Down("MetaLeft", "Meta")},
         ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Pairs(c.events), c.pairs) << c.what;
}

TEST(WebKeys, APasteIsTypedKeyByKey) {
    const struct {
        const char* what;
        const char* text;
        const char* pairs;
    } cases[] = {
        {"text", "aB1 ", "1E61 3042 0231 3920"},
        {"line ends, each one Enter", "a\r\nb\nc\rd", "1E61 1C0D 3062 1C0D 2E63 1C0D 2064"},
        {"empty lines", "\n\r\n\r\r", "1C0D 1C0D 1C0D 1C0D"},
        {"a tab", "\tx", "0F09 2D78"},
        {"code page 437 beyond ASCII", "\xC3\xA9\xC2\xA3", "0082 009C"},
        {"what it has not, and bytes that are no UTF-8",
         "\xE2\x82\xAC\x80"
         "a\x07",
         "1E61"},
    };
    for (const auto& c : cases) {
        std::vector<KeyEvent> out;
        WebKeys::Paste(c.text, out);
        EXPECT_EQ(Words(out), c.pairs) << c.what;
    }
}

}  // namespace
}  // namespace host
