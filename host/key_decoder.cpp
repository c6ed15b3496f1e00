#include "host/key_decoder.h"

#include <string.h>

#include "host/cp437.h"

namespace host {
namespace {

// The keys that give no character, with their scan codes plain, with Shift, Ctrl and Alt, as
// the enhanced keyboard BIOS reports them (Shift does not change the grey cursor keys).
enum Extended : uint8_t {
    up,
    down,
    left,
    right,
    home,
    end,
    pageUp,
    pageDown,
    insert,
    del,
    f1,
    f2,
    f3,
    f4,
    f5,
    f6,
    f7,
    f8,
    f9,
    f10,
    f11,
    f12,
    none
};
const uint8_t extendedScan[none][4] = {
    {0x48, 0x48, 0x8D, 0x98}, {0x50, 0x50, 0x91, 0xA0}, {0x4B, 0x4B, 0x73, 0x9B},
    {0x4D, 0x4D, 0x74, 0x9D}, {0x47, 0x47, 0x77, 0x97}, {0x4F, 0x4F, 0x75, 0x9F},
    {0x49, 0x49, 0x84, 0x99}, {0x51, 0x51, 0x76, 0xA1}, {0x52, 0x52, 0x92, 0xA2},
    {0x53, 0x53, 0x93, 0xA3}, {0x3B, 0x54, 0x5E, 0x68}, {0x3C, 0x55, 0x5F, 0x69},
    {0x3D, 0x56, 0x60, 0x6A}, {0x3E, 0x57, 0x61, 0x6B}, {0x3F, 0x58, 0x62, 0x6C},
    {0x40, 0x59, 0x63, 0x6D}, {0x41, 0x5A, 0x64, 0x6E}, {0x42, 0x5B, 0x65, 0x6F},
    {0x43, 0x5C, 0x66, 0x70}, {0x44, 0x5D, 0x67, 0x71}, {0x85, 0x87, 0x89, 0x8B},
    {0x86, 0x88, 0x8A, 0x8C},
};

// The US keyboard: which key types each printable ASCII character (scan code 0: none).
struct KeyRow {
    uint8_t firstScan;
    const char* plain;
    const char* shifted;
};
const KeyRow keyRows[] = {
    {0x02, "1234567890-=", "!@#$%^&*()_+"},
    {0x10, "qwertyuiop[]", "QWERTYUIOP{}"},
    {0x1E, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
    {0x2B, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
    {0x39, " ", " "},
};

uint8_t ScanOfCharacter(uint8_t c) {
    for (const KeyRow& row : keyRows) {
        const char* p = strchr(row.plain, c);
        if (c != 0 && p) return static_cast<uint8_t>(row.firstScan + (p - row.plain));
        p = strchr(row.shifted, c);
        if (c != 0 && p) return static_cast<uint8_t>(row.firstScan + (p - row.shifted));
    }
    return 0;
}

void Emit(std::vector<KeyEvent>& out, uint8_t scan, uint8_t character) {
    out.push_back(KeyEvent{false, scan, character});
}

void EmitExtended(std::vector<KeyEvent>& out, Extended key, int modifiers) {
    // xterm's modifier parameter is 1 + (1 Shift, 2 Alt, 4 Ctrl, 8 Meta); the BIOS looks at
    // Alt first, then Ctrl, then Shift.
    int bits = modifiers > 1 ? modifiers - 1 : 0;
    int column = (bits & 10) ? 3 : (bits & 4) ? 2 : (bits & 1) ? 1 : 0;
    Emit(out, extendedScan[key][column], 0);
}

// The key for a control byte: Ctrl with a letter, or Backspace, Tab, Enter.
void EmitControl(std::vector<KeyEvent>& out, uint8_t byte) {
    switch (byte) {
    case 0x00: Emit(out, 0x03, 0x00); return;  // Ctrl+2
    case 0x08: Emit(out, 0x0E, 0x08); return;  // Backspace
    case 0x09: Emit(out, 0x0F, 0x09); return;  // Tab
    case 0x0D: Emit(out, 0x1C, 0x0D); return;  // Enter
    case 0x1D: Emit(out, 0x1B, 0x1D); return;  // Ctrl+]
    case 0x1E: Emit(out, 0x07, 0x1E); return;  // Ctrl+6
    case 0x1F: Emit(out, 0x0C, 0x1F); return;  // Ctrl+-
    case 0x7F: Emit(out, 0x0E, 0x08); return;  // Backspace
    default:                                   // Ctrl+A to Ctrl+Z
        Emit(out, ScanOfCharacter(static_cast<uint8_t>('a' + byte - 1)), byte);
    }
}

// Esc then a letter, digit, "-" or "=": the terminal's way of sending Alt with that key.
bool EmitAlt(std::vector<KeyEvent>& out, uint8_t byte) {
    if (byte >= 'A' && byte <= 'Z') byte = static_cast<uint8_t>(byte - 'A' + 'a');
    if (byte >= 'a' && byte <= 'z') {
        Emit(out, ScanOfCharacter(byte), 0);
    } else if (byte >= '1' && byte <= '9') {
        Emit(out, static_cast<uint8_t>(0x78 + byte - '1'), 0);
    } else if (byte == '0' || byte == '-' || byte == '=') {
        Emit(out, byte == '0' ? 0x81 : byte == '-' ? 0x82 : 0x83, 0);
    } else {
        return false;
    }
    return true;
}

Extended TildeKey(int number) {
    switch (number) {
    case 1:
    case 7: return home;
    case 2: return insert;
    case 3: return del;
    case 4:
    case 8: return end;
    case 5: return pageUp;
    case 6: return pageDown;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15: return static_cast<Extended>(f1 + number - 11);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21: return static_cast<Extended>(f6 + number - 17);
    case 23: return f11;
    case 24: return f12;
    default: return none;
    }
}

Extended LetterKey(uint8_t final) {
    switch (final) {
    case 'A': return up;
    case 'B': return down;
    case 'C': return right;
    case 'D': return left;
    case 'H': return home;
    case 'F': return end;
    case 'P': return f1;
    case 'Q': return f2;
    case 'R': return f3;
    case 'S': return f4;
    default: return none;
    }
}

}  // namespace

void KeyDecoder::Feed(const uint8_t* bytes, size_t count, std::vector<KeyEvent>& out) {
    for (size_t i = 0; i < count; ++i) Feed(bytes[i], out);
}

void KeyDecoder::Feed(uint8_t byte, std::vector<KeyEvent>& out) {
    switch (state_) {
    case State::ground: Ground(byte, out); return;
    case State::escape:
        if (byte == '[' || byte == 'O') {
            state_ = byte == '[' ? State::csi : State::ss3;
            length_ = 0;
            overlong_ = false;
        } else if (byte == 0x1B) {
            Emit(out, 0x01, 0x1B);
        } else {
            state_ = State::ground;
            if (!EmitAlt(out, byte)) {
                Emit(out, 0x01, 0x1B);
                Ground(byte, out);
            }
        }
        return;
    case State::linuxFunction:
        // The Linux console's F1-F5: Esc [ [ A to Esc [ [ E.
        state_ = State::ground;
        if (byte >= 'A' && byte <= 'E') {
            EmitExtended(out, static_cast<Extended>(f1 + byte - 'A'), 1);
        } else if (byte < 0x20 || byte >= 0x7F) {
            Ground(byte, out);
        }
        return;
    case State::csi:
    case State::ss3:
        if (state_ == State::csi && byte == '[' && length_ == 0 && !overlong_) {
            state_ = State::linuxFunction;
        } else if ((byte >= 0x30 && byte <= 0x3F) ||
                   (byte >= 0x20 && byte <= 0x2F && byte != '$')) {
            if (length_ < sizeof params_) {
                params_[length_++] = static_cast<char>(byte);
            } else {
                overlong_ = true;
            }
        } else if ((byte >= 0x40 && byte <= 0x7E) || byte == '$') {
            bool ss3 = state_ == State::ss3;
            state_ = State::ground;
            if (!overlong_) EndSequence(byte, ss3, out);
        } else {
            // A control or non-ASCII byte cannot be part of a sequence: drop what came so far.
            state_ = State::ground;
            Ground(byte, out);
        }
        return;
    case State::utf8:
        if ((byte & 0xC0) != 0x80) {
            state_ = State::ground;
            Ground(byte, out);
            return;
        }
        utf8Value_ = (utf8Value_ << 6) | (byte & 0x3F);
        if (--utf8Left_ > 0) return;
        state_ = State::ground;
        uint8_t code;
        if (utf8Value_ >= utf8Minimum_ && TypedCharacterCode(utf8Value_, &code)) {
            // A character no key types comes as if typed on the numeric keypad with Alt: no scan.
            Emit(out, ScanOfCharacter(code), code);
        }
        return;
    }
}

void KeyDecoder::Ground(uint8_t byte, std::vector<KeyEvent>& out) {
    if (byte == 0x1B) {
        state_ = State::escape;
    } else if (byte == 0x1C) {
        out.push_back(KeyEvent{true, 0, 0});
    } else if (byte < 0x20 || byte == 0x7F) {
        EmitControl(out, byte);
    } else if (byte < 0x80) {
        Emit(out, ScanOfCharacter(byte), byte);
    } else if (byte >= 0xC2 && byte <= 0xF4) {
        state_ = State::utf8;
        utf8Left_ = byte < 0xE0 ? 1 : byte < 0xF0 ? 2 : 3;
        utf8Value_ = byte & (0x3F >> utf8Left_);
        utf8Minimum_ = utf8Left_ == 1 ? 0x80 : utf8Left_ == 2 ? 0x800 : 0x10000;
    }
}

void KeyDecoder::EndSequence(uint8_t final, bool ss3, std::vector<KeyEvent>& out) {
    // Parameters: "n;m" (key number, modifiers), digits only.
    int numbers[2] = {0, 0};
    int count = 0;
    for (uint8_t i = 0; i < length_; ++i) {
        char c = params_[i];
        if (c >= '0' && c <= '9') {
            if (count == 0) count = 1;
            if (numbers[count - 1] < 1000) numbers[count - 1] = numbers[count - 1] * 10 + (c - '0');
        } else if (c == ';' && count < 2) {
            count = count == 0 ? 2 : count + 1;
        } else {
            return;  // private or intermediate bytes: not a key
        }
    }
    Extended key = none;
    int modifiers = numbers[1];
    if (final == '~' || final == '^' || final == '$' || final == '@') {
        if (ss3) return;
        key = TildeKey(numbers[0]);
        // rxvt marks Shift with "$", Ctrl with "^" and both with "@".
        if (final == '$') modifiers = 2;
        if (final == '^' || final == '@') modifiers = 5;
    } else if (final >= 'a' && final <= 'd') {
        // rxvt: Esc [ a is Shift+Up, Esc O a is Ctrl+Up.
        key = LetterKey(static_cast<uint8_t>(final - 'a' + 'A'));
        modifiers = ss3 ? 5 : 2;
    } else if (final == 'Z' && !ss3) {
        Emit(out, 0x0F, 0x00);  // Shift+Tab
        return;
    } else if (final == 'M' && ss3) {
        Emit(out, 0x1C, 0x0D);  // keypad Enter
        return;
    } else {
        key = LetterKey(final);
        // Esc O 2 P: older xterms send the modifier as the only parameter.
        if (ss3 && count == 1) modifiers = numbers[0];
    }
    if (key != none) EmitExtended(out, key, modifiers);
}

void KeyDecoder::Timeout(std::vector<KeyEvent>& out) {
    if (state_ == State::escape) Emit(out, 0x01, 0x1B);
    state_ = State::ground;
}

}  // namespace host
