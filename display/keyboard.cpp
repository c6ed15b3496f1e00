// Key input: characters as they come, extended keys as 0 followed by their scan code.
#include "display/console.h"
#include "display/console_output.h"
#include "machine/machine.h"

namespace {

// The second half of an extended key, handed out by the next ReadKey.
PROGRAM_DATA uint8_t scanCodePending;
PROGRAM_DATA uint8_t pendingScanCode;

// An extended key comes as character 0, or on an enhanced keyboard as character E0h with the
// key's scan code. E0h with scan code 0 is the character itself, typed as Alt and digits.
bool IsExtendedKey(uint8_t character, uint8_t scanCode) {
    return character == 0 || (character == 0xE0 && scanCode != 0);
}

}  // namespace

bool KeyWaiting() { return scanCodePending || machine::KeyAvailable() || machine::BreakPressed(); }

uint8_t ReadKey() {
    StopOnBreak();
    if (scanCodePending) {
        scanCodePending = 0;
        return pendingScanCode;
    }
    while (!machine::KeyAvailable()) StopOnBreak();
    uint16_t key = machine::ReadKey();
    // The break may have come with the key that it put in the buffer.
    StopOnBreak();
    uint8_t character = key & 0xFF;
    uint8_t scanCode = key >> 8;
    if (!IsExtendedKey(character, scanCode)) return character;
    scanCodePending = 1;
    pendingScanCode = scanCode;
    return 0;
}
