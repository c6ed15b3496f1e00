// A browser's keyboard events as a PC keyboard gives them: the (scan code, character) pairs that
// INT 16h hands out, looked up in the BIOS key table by the key's place on the keyboard
// (KeyboardEvent.code), with the character that the layout types (KeyboardEvent.key).
#pragma once

#include <string>
#include <vector>

#include "host/common/bios_keys.h"
#include "host/common/key_event.h"

namespace host {

// The modifier state of a keyboard event, as bits.
enum WebModifier : unsigned {
    kWebShift = 1,
    kWebCtrl = 2,
    kWebAlt = 4,
    kWebAltGraph = 8,  // the layout's third level (AltGr), which types characters
    kWebCapsLock = 16,
    kWebNumLock = 32,
};

class WebKeys {
  public:
    // A key went down (or repeats): its word from the key table for the shift keys held (Num
    // Lock for the keypad's digits), or Ctrl+Break for Ctrl and Pause. A key that types a
    // character without Ctrl or Alt types the layout's character, key, with the key that types
    // it on the US layout (or, for a character no key types there, no scan code).
    void KeyDown(const std::string& code, const std::string& key, unsigned modifiers,
                 std::vector<KeyEvent>& out);
    // A key went up: Alt released after digits on the keypad types the character of that code.
    void KeyUp(const std::string& code, std::vector<KeyEvent>& out);
    // Text pasted into the page, UTF-8: each character that code page 437 has as typed, a line
    // end (CR LF, LF or CR) as Enter and a tab as Tab.
    static void Paste(const std::string& text, std::vector<KeyEvent>& out);

  private:
    bool altCode_ = false;  // Alt is down with keypad digits typed
    unsigned code_ = 0;     // the code typed so far, mod 256
};

}  // namespace host
