// The keys of the PC keyboard as the keyboard BIOS reports them, on the US layout: one table for
// every way a key reaches the emulated PC (terminal bytes, key scripts, window events) and for
// typing a key script on a real PC.
#pragma once

#include <stdint.h>

namespace host {

// The shift keys held with a key. With more than one held, the BIOS looks at Alt first, then
// Ctrl, then Shift.
enum KeyColumn : uint8_t { kPlain, kShift, kCtrl, kAlt };

struct BiosKey {
    // "Enter", "PgUp", "F1", ...; a key that types a character is named by that character
    // unshifted: "a", "1", ";".
    const char* name;
    // By KeyColumn: the key word, scan code << 8 | character, as the enhanced keyboard BIOS
    // gives it (the grey cursor keys with character 00h); 0 where the BIOS gives none.
    uint16_t words[4];
};

// The key of a name, in any case; nullptr for none.
const BiosKey* KeyNamed(const char* name);

// The key that types a printable ASCII character (20h-7Eh) on the US layout, with Shift or
// without; nullptr for any other code.
const BiosKey* KeyTyping(uint8_t character);

// The key and the column that give a key word; nullptr for a word that no key gives.
const BiosKey* KeyGiving(uint16_t word, KeyColumn* column);

// The key word of typing a character of code page 437: its key's scan code on the US layout,
// or scan code 0 for a character that no key types (typed as Alt and the keypad's digits).
uint16_t TypedKeyWord(uint8_t character);

}  // namespace host
