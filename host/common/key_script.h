// Key scripts: the keys a test types, each with the frame at which it arrives.
//
// Whitespace-separated tokens:
//   "text"            each character as typed on a US keyboard (printable ASCII)
//   Enter Esc Backspace Tab Space
//   Up Down Left Right Home End PgUp PgDn Ins Del F1 ... F12   (character 0 and the scan code;
//                     the keyboard BIOS calls that the programs use drop F11 and F12)
//   Ctrl+C            code 3;  CtrlBreak   the Ctrl+Break key
//   #N                a key of character code N (0 to 255) and scan code 0
//   +N                the next key comes N frames later than it otherwise would
//   @N                the next key comes at frame N
// The first key comes at frame 10, each further one 4 frames after the one before.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

namespace host {

struct ScriptKey {
    uint64_t frame;
    uint16_t code;  // scan code << 8 | character
    bool ctrlBreak;
    bool operator==(const ScriptKey& other) const {
        return frame == other.frame && code == other.code && ctrlBreak == other.ctrlBreak;
    }
};

constexpr uint64_t kFirstKeyFrame = 10;
constexpr uint64_t kKeySpacing = 4;

// Throws std::invalid_argument naming the bad token.
std::vector<ScriptKey> ParseKeyScript(const std::string& text);

// The BIOS key word of a named key ("Enter", "F5", "Ctrl+C", ...); throws std::invalid_argument
// for an unknown name.
uint16_t KeyCode(const std::string& name);
// The BIOS key word of a printable ASCII character, with its US-layout scan code.
uint16_t CharacterKey(char character);

}  // namespace host
