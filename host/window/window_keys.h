// SDL's keyboard events as a PC keyboard gives them: the BIOS words that INT 16h hands out,
// looked up in the BIOS key table by the key's place on the keyboard.
#pragma once

#include <SDL_keyboard.h>

#include <vector>

#include "host/common/bios_keys.h"
#include "host/common/key_event.h"

namespace host {

class WindowKeys {
  public:
    // A key went down (or repeats), with SDL's modifier state: its word from the key table for
    // the shift keys held (Caps Lock for the letters, Num Lock for the keypad's digits), or
    // Ctrl+Break. A key that types a character without Ctrl or Alt gives nothing here: which
    // character it types is the layout's, and comes with the text event that follows.
    void KeyDown(SDL_Scancode key, uint16_t modifiers, std::vector<KeyEvent>& out);
    // A key went up: Alt released after digits on the keypad types the character of that code.
    void KeyUp(SDL_Scancode key, std::vector<KeyEvent>& out);
    // Text typed, UTF-8: each character that code page 437 has, with the key that types it on
    // the US layout or, for the others, no scan code, as if typed with Alt and the keypad.
    void Text(const char* utf8, std::vector<KeyEvent>& out);

  private:
    // Gives the Alt word of the key pressed with the right Alt, if its text has not come.
    void EndPendingAlt(std::vector<KeyEvent>& out);

    // The last key event was a key going down that gave its word: the text that comes next,
    // if any, is that key's (the keypad's digits, a letter with Alt), not a key of its own.
    bool swallowText_ = false;
    const BiosKey* pendingAlt_ = nullptr;  // a key pressed with the right Alt, its text to come
    bool altCode_ = false;                 // Alt is down with keypad digits typed
    unsigned code_ = 0;                    // the code typed so far, mod 256
};

}  // namespace host
