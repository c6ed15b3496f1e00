// SDL's key events as the window front end gets them, in the order SDL sends them (a key's text
// right after it goes down), to the BIOS pairs that reach the keyboard.
#include "host/window/window_keys.h"

#include <gtest/gtest.h>

#include <stdio.h>

#include <string>
#include <vector>

namespace host {
namespace {

// One SDL event: a key down with its modifiers, a key up, or text.
struct Event {
    enum Kind { down, up, text } kind;
    SDL_Scancode key;
    uint16_t modifiers;
    const char* utf8;
};
Event Down(SDL_Scancode key, uint16_t modifiers = KMOD_NONE) {
    return {Event::down, key, modifiers, nullptr};
}
Event Up(SDL_Scancode key) { return {Event::up, key, KMOD_NONE, nullptr}; }
Event Text(const char* utf8) { return {Event::text, SDL_SCANCODE_UNKNOWN, KMOD_NONE, utf8}; }

// The keys as BIOS words in hex, "break" for Ctrl+Break.
std::string Pairs(const std::vector<Event>& events) {
    WindowKeys keys;
    std::vector<KeyEvent> out;
    for (const Event& e : events) {
        switch (e.kind) {
        case Event::down: keys.KeyDown(e.key, e.modifiers, out); break;
        case Event::up: keys.KeyUp(e.key, out); break;
        case Event::text: keys.Text(e.utf8, out); break;
        }
    }
    std::string pairs;
    for (const KeyEvent& key : out) {
        char word[8];
        snprintf(word, sizeof word, "%04X", key.word);
        pairs += (pairs.empty() ? "" : " ") + (key.ctrlBreak ? std::string("break") : word);
    }
    return pairs;
}

TEST(WindowKeys, KeysAsThePcKeyboardGivesThem) {
    const struct {
        const char* what;
        std::vector<Event> events;
        const char* pairs;
    } cases[] = {
        // A character's key gives nothing itself: the text says which character the layout
        // types, and the key table which key types it on the US layout.
        {"letter", {Down(SDL_SCANCODE_A), Text("a")}, "1E61"},
        {"Shift", {Down(SDL_SCANCODE_A, KMOD_LSHIFT), Text("A")}, "1E41"},
        {"Caps Lock", {Down(SDL_SCANCODE_A, KMOD_CAPS), Text("A")}, "1E41"},
        {"digit", {Down(SDL_SCANCODE_2), Text("2")}, "0332"},
        {"Shift and digit", {Down(SDL_SCANCODE_2, KMOD_RSHIFT), Text("@")}, "0340"},
        {"space", {Down(SDL_SCANCODE_SPACE), Text(" ")}, "3920"},
        {"a layout's z on the US y key", {Down(SDL_SCANCODE_Y), Text("z")}, "2C7A"},
        {"AltGr types the layout's character",
         {Down(SDL_SCANCODE_Q, KMOD_MODE), Text("@")},
         "0340"},
        // Code page 437 where it has the character, with no key's scan code.
        {"non-ASCII letter", {Down(SDL_SCANCODE_APOSTROPHE), Text("\xc3\xa4")}, "0084"},
        {"text of several characters", {Text("\xc3\xa9\xc3\x9f\xe2\x82\xac!")}, "0082 00E1 0221"},
        // A German layout's Shift+3 and AltGr+R: code page 437 has them among its low codes.
        {"section sign", {Down(SDL_SCANCODE_3, KMOD_LSHIFT), Text("\xc2\xa7")}, "0015"},
        {"pilcrow", {Down(SDL_SCANCODE_R, KMOD_MODE), Text("\xc2\xb6")}, "0014"},
        {"pound, yen, n tilde, A umlaut",
         {Text("\xc2\xa3\xc2\xa5\xc3\xb1\xc3\x84")},
         "009C 009D 00A4 008E"},
        // The pictures of the low codes are no characters to type: an arrow is not Esc.
        {"an arrow, a note, a face", {Text("\xe2\x86\x90\xe2\x99\xaa\xe2\x98\xba")}, ""},
        // Keys that type no character, and every key with Ctrl or Alt, from the table.
        {"Enter", {Down(SDL_SCANCODE_RETURN)}, "1C0D"},
        {"Esc", {Down(SDL_SCANCODE_ESCAPE)}, "011B"},
        {"Backspace", {Down(SDL_SCANCODE_BACKSPACE)}, "0E08"},
        {"Shift+Tab", {Down(SDL_SCANCODE_TAB, KMOD_LSHIFT)}, "0F00"},
        {"arrows and the grey keys",
         {Down(SDL_SCANCODE_UP), Down(SDL_SCANCODE_DOWN), Down(SDL_SCANCODE_PAGEUP),
          Down(SDL_SCANCODE_DELETE), Down(SDL_SCANCODE_INSERT), Down(SDL_SCANCODE_HOME)},
         "4800 5000 4900 5300 5200 4700"},
        {"function keys",
         {Down(SDL_SCANCODE_F1), Down(SDL_SCANCODE_F10, KMOD_LSHIFT)},
         "3B00 5D00"},
        {"Ctrl+letter", {Down(SDL_SCANCODE_C, KMOD_LCTRL)}, "2E03"},
        {"Ctrl+letter with Shift", {Down(SDL_SCANCODE_Z, KMOD_LCTRL | KMOD_LSHIFT)}, "2C1A"},
        {"Alt+letter, its text dropped", {Down(SDL_SCANCODE_X, KMOD_LALT), Text("x")}, "2D00"},
        // The right Alt is Alt, unless its text says it is AltGr and typed another character.
        {"right Alt is Alt", {Down(SDL_SCANCODE_F, KMOD_RALT), Text("f")}, "2100"},
        {"right Alt without text", {Down(SDL_SCANCODE_F, KMOD_RALT), Up(SDL_SCANCODE_F)}, "2100"},
        {"right Alt as AltGr", {Down(SDL_SCANCODE_Q, KMOD_RALT), Text("@")}, "0340"},
        {"AltGr's non-ASCII letter",
         {Down(SDL_SCANCODE_E, KMOD_RALT), Text("\xc3\xa9"), Up(SDL_SCANCODE_E)},
         "0082"},
        {"Alt before Ctrl", {Down(SDL_SCANCODE_UP, KMOD_LALT | KMOD_LCTRL)}, "9800"},
        {"Ctrl+digit that gives no word", {Down(SDL_SCANCODE_1, KMOD_LCTRL)}, ""},
        {"Ctrl+Break", {Down(SDL_SCANCODE_PAUSE, KMOD_RCTRL)}, "break"},
        {"Pause alone", {Down(SDL_SCANCODE_PAUSE)}, ""},
        // The keypad: Num Lock gives the digits, with the keypad's scan codes.
        {"keypad without Num Lock",
         {Down(SDL_SCANCODE_KP_7), Down(SDL_SCANCODE_KP_PERIOD)},
         "4700 5300"},
        {"keypad digit with Num Lock, its text dropped",
         {Down(SDL_SCANCODE_KP_7, KMOD_NUM), Text("7")},
         "4737"},
        {"Shift with Num Lock", {Down(SDL_SCANCODE_KP_3, KMOD_NUM | KMOD_LSHIFT)}, "5100"},
        {"keypad operators",
         {Down(SDL_SCANCODE_KP_PLUS), Text("+"), Down(SDL_SCANCODE_KP_MULTIPLY), Text("*"),
          Down(SDL_SCANCODE_KP_DIVIDE), Text("/"), Down(SDL_SCANCODE_KP_ENTER)},
         "4E2B 372A E02F E00D"},
        // Alt and the keypad's digits type a character code when Alt goes up.
        {"Alt and keypad digits",
         {Down(SDL_SCANCODE_LALT), Down(SDL_SCANCODE_KP_1, KMOD_LALT), Text("1"),
          Up(SDL_SCANCODE_KP_1), Down(SDL_SCANCODE_KP_3, KMOD_LALT), Up(SDL_SCANCODE_KP_3),
          Down(SDL_SCANCODE_KP_0, KMOD_LALT), Up(SDL_SCANCODE_KP_0), Up(SDL_SCANCODE_LALT),
          Text("\xc3\xa4")},
         "0082 0084"},
        {"the code is taken mod 256",
         {Down(SDL_SCANCODE_KP_3, KMOD_LALT), Down(SDL_SCANCODE_KP_0, KMOD_LALT),
          Down(SDL_SCANCODE_KP_0, KMOD_LALT), Up(SDL_SCANCODE_RALT)},
         "002C"},
        {"Alt alone types nothing", {Down(SDL_SCANCODE_LALT), Up(SDL_SCANCODE_LALT)}, ""},
        // A key the table does not know lets its text through; text that comes after a key
        // went up is never a key's own.
        {"an unknown key's text", {Down(SDL_SCANCODE_UNKNOWN), Text("\xc3\xb1")}, "00A4"},
        {"text after a key went up",
         {Down(SDL_SCANCODE_C, KMOD_LCTRL), Up(SDL_SCANCODE_C), Text("q")},
         "2E03 1071"},
    };
    for (const auto& c : cases) EXPECT_EQ(Pairs(c.events), c.pairs) << c.what;
}

}  // namespace
}  // namespace host
