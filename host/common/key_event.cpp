/*
 * Turns each key event into one call on the keyboard BIOS; a set ctrlBreak flag leaves word
 * unused.
 */
#include "host/common/key_event.h"

#include "machine/emulated/keyboard_bios.h"

namespace host {

void DeliverKeys(const std::vector<KeyEvent>& keys, emulated::KeyboardBios& keyboard) {
    for (const KeyEvent& key : keys) {
        if (key.ctrlBreak) {
            keyboard.PressCtrlBreak();
        } else {
            keyboard.Type(key.word);
        }
    }
}

}  // namespace host
