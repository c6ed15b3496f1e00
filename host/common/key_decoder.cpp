#include "host/common/key_decoder.h"

#include <ctype.h>

#include "host/common/bios_keys.h"
#include "host/common/cp437.h"

namespace host {
namespace {

void Emit(std::vector<KeyEvent>& out, uint16_t word) { out.push_back(KeyEvent{false, word}); }

void EmitNamed(std::vector<KeyEvent>& out, const char* name, KeyColumn column = kPlain) {
    Emit(out, KeyNamed(name)->words[column]);
}

// A key with xterm's modifier parameter: 1 + (1 Shift, 2 Alt, 4 Ctrl, 8 Meta).
void EmitExtended(std::vector<KeyEvent>& out, const char* name, int modifiers) {
    int bits = modifiers > 1 ? modifiers - 1 : 0;
    EmitNamed(out, name, (bits & 10) ? kAlt : (bits & 4) ? kCtrl : (bits & 1) ? kShift : kPlain);
}

// The key for a control byte: Backspace, Tab, Enter, or Ctrl with the key of the character
// 40h above it (Ctrl+A is 01h, Ctrl+2 is 00h for "@", Ctrl+6 is 1Eh for "^").
void EmitControl(std::vector<KeyEvent>& out, uint8_t byte) {
    switch (byte) {
    case 0x08:
    case 0x7F: EmitNamed(out, "Backspace"); return;
    case 0x09: EmitNamed(out, "Tab"); return;
    case 0x0D: EmitNamed(out, "Enter"); return;
    default: Emit(out, KeyTyping(uint8_t(byte | 0x40))->words[kCtrl]);
    }
}

// Esc then a letter, digit, "-" or "=": the terminal's way of sending Alt with that key (the
// keys whose Alt forms every keyboard BIOS gives).
bool EmitAlt(std::vector<KeyEvent>& out, uint8_t byte) {
    const BiosKey* key = KeyTyping(byte);
    if (key == nullptr || !(isalnum(byte) || byte == '-' || byte == '=')) return false;
    Emit(out, key->words[kAlt]);
    return true;
}

// The key of a VT220 key number, Esc [ n ~; nullptr for none.
const char* TildeKey(int number) {
    static const char* const kKeys[] = {
        nullptr, "Home",  "Ins", "Del", "End",   "PgUp", "PgDn", "Home",  "End",
        nullptr, nullptr, "F1",  "F2",  "F3",    "F4",   "F5",   nullptr, "F6",
        "F7",    "F8",    "F9",  "F10", nullptr, "F11",  "F12",
    };
    return number >= 0 && number < int(sizeof kKeys / sizeof *kKeys) ? kKeys[number] : nullptr;
}

// The key of the final letter of Esc [ x or Esc O x; nullptr for none.
const char* LetterKey(uint8_t final) {
    switch (final) {
    case 'A': return "Up";
    case 'B': return "Down";
    case 'C': return "Right";
    case 'D': return "Left";
    case 'H': return "Home";
    case 'F': return "End";
    case 'P': return "F1";
    case 'Q': return "F2";
    case 'R': return "F3";
    case 'S': return "F4";
    default: return nullptr;
    }
}

// Longer than any reply that is asked for: a longer one is dropped whole.
constexpr size_t kLongestReply = 256;

}  // namespace

void KeyDecoder::Feed(const uint8_t* bytes, size_t count, std::vector<KeyEvent>& out) {
    for (size_t i = 0; i < count; ++i) Feed(bytes[i], out);
}

void KeyDecoder::Feed(uint8_t byte, std::vector<KeyEvent>& out) {
    if (stEnding_) {
        stEnding_ = false;
        if (byte == '\\') return;
    }
    switch (state_) {
    case State::kGround: Ground(byte, out); return;
    case State::kEscape: Escape(byte, out); return;
    case State::kLinuxFunction:
        // The Linux console's F1-F5: Esc [ [ A to Esc [ [ E.
        state_ = State::kGround;
        if (byte >= 'A' && byte <= 'E') {
            static const char* const kKeys[] = {"F1", "F2", "F3", "F4", "F5"};
            EmitNamed(out, kKeys[byte - 'A']);
        } else if (byte < 0x20 || byte >= 0x7F) {
            Ground(byte, out);
        }
        return;
    case State::kCsi:
    case State::kSs3:
        if (state_ == State::kCsi && length_ == 0 && !overlong_ && byte >= '<' && byte <= '?') {
            state_ = State::kCsiReply;
            reply_ = TerminalReply{TerminalReply::Kind::kCsi, std::string(1, char(byte))};
        } else if (state_ == State::kCsi && byte == '[' && length_ == 0 && !overlong_) {
            state_ = State::kLinuxFunction;
        } else if ((byte >= 0x30 && byte <= 0x3F) ||
                   (byte >= 0x20 && byte <= 0x2F && byte != '$')) {
            if (length_ < sizeof params_) {
                params_[length_++] = static_cast<char>(byte);
            } else {
                overlong_ = true;
            }
        } else if ((byte >= 0x40 && byte <= 0x7E) || byte == '$') {
            bool ss3 = state_ == State::kSs3;
            state_ = State::kGround;
            if (!overlong_) EndSequence(byte, ss3, out);
        } else {
            // A control or non-ASCII byte cannot be part of a sequence: drop what came so far.
            state_ = State::kGround;
            Ground(byte, out);
        }
        return;
    case State::kUtf8: Utf8(byte, out); return;
    case State::kCsiReply: ReplyByte(byte, out); return;
    case State::kString: StringByte(byte, out); return;
    case State::kStringEscape:
        if (reply_.text.empty()) {
            // Esc and "]" or "P", then Esc: keys.
            StringWasKey(out);
            state_ = State::kEscape;
            Escape(byte, out);
            return;
        }
        if (byte == '\\') {
            EndReply();
            state_ = State::kGround;
            return;
        }
        // rxvt-unicode ends its OSC replies with a lone Esc: the Esc ends the string and begins
        // what follows, another reply or a key's sequence.
        EndReply();
        state_ = State::kEscape;
        if (byte != 0x1B) Escape(byte, out);
        return;
    }
}

void KeyDecoder::Escape(uint8_t byte, std::vector<KeyEvent>& out) {
    if (byte == '[' || byte == 'O') {
        state_ = byte == '[' ? State::kCsi : State::kSs3;
        length_ = 0;
        overlong_ = false;
    } else if (byte == ']' || byte == 'P') {
        state_ = State::kString;
        reply_ = TerminalReply{byte == ']' ? TerminalReply::Kind::kOsc : TerminalReply::Kind::kDcs,
                               std::string()};
        overlong_ = false;
    } else if (byte == 0x1B) {
        EmitNamed(out, "Esc");
    } else {
        state_ = State::kGround;
        if (!EmitAlt(out, byte)) {
            EmitNamed(out, "Esc");
            Ground(byte, out);
        }
    }
}

void KeyDecoder::ReplyByte(uint8_t byte, std::vector<KeyEvent>& out) {
    if (byte >= 0x20 && byte <= 0x7E) {
        if (reply_.text.size() < kLongestReply) {
            reply_.text += char(byte);
        } else {
            overlong_ = true;
        }
        if (byte >= 0x40) {
            EndReply();
            state_ = State::kGround;
        }
        return;
    }
    // A control or non-ASCII byte is no part of a reply: what came of it is dropped.
    state_ = State::kGround;
    reply_ = TerminalReply{};
    Ground(byte, out);
}

void KeyDecoder::StringByte(uint8_t byte, std::vector<KeyEvent>& out) {
    if (byte >= 0x20 && byte <= 0x7E) {
        if (reply_.text.size() < kLongestReply) {
            reply_.text += char(byte);
        } else {
            overlong_ = true;
        }
    } else if (byte == 0x1B) {
        state_ = State::kStringEscape;
    } else if (byte == 0x07) {
        // BEL ends an OSC as ST does; no DCS holds one.
        EndReply();
        state_ = State::kGround;
    } else if (byte == 0x18 || byte == 0x1A) {
        // CAN and SUB cancel the string.
        reply_ = TerminalReply{};
        state_ = State::kGround;
    } else {
        // A control or non-ASCII byte is no part of a reply: a key, and what came before it
        // was keys too if it was only the Esc and the introducer.
        if (reply_.text.empty()) StringWasKey(out);
        reply_ = TerminalReply{};
        state_ = State::kGround;
        Ground(byte, out);
    }
}

void KeyDecoder::EndReply() {
    if (!overlong_) replies_.push_back(std::move(reply_));
    reply_ = TerminalReply{};
    overlong_ = false;
}

void KeyDecoder::StringWasKey(std::vector<KeyEvent>& out) {
    uint8_t introducer = reply_.kind == TerminalReply::Kind::kOsc ? ']' : 'P';
    reply_ = TerminalReply{};
    state_ = State::kGround;
    if (!EmitAlt(out, introducer)) {
        EmitNamed(out, "Esc");
        Ground(introducer, out);
    }
}

void KeyDecoder::Ground(uint8_t byte, std::vector<KeyEvent>& out) {
    if (byte == 0x1B) {
        state_ = State::kEscape;
    } else if (byte == 0x1C) {
        out.push_back(KeyEvent{true, 0});
    } else if (byte < 0x20 || byte == 0x7F) {
        EmitControl(out, byte);
    } else if (byte < 0x80) {
        Emit(out, TypedKeyWord(byte));
    } else {
        Utf8(byte, out);
    }
}

void KeyDecoder::Utf8(uint8_t byte, std::vector<KeyEvent>& out) {
    char32_t character;
    Utf8Decoder::Step step = utf8_.Feed(byte, &character);
    state_ = step == Utf8Decoder::Step::kMore ? State::kUtf8 : State::kGround;
    uint8_t code;
    if (step == Utf8Decoder::Step::kCharacter && TypedCharacterCode(character, &code)) {
        Emit(out, TypedKeyWord(code));
    } else if (step == Utf8Decoder::Step::kInterrupted) {
        Ground(byte, out);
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
    const char* key = nullptr;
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
        EmitNamed(out, "Tab", kShift);
        return;
    } else if (final == 'M' && ss3) {
        EmitNamed(out, "Enter");  // the keypad's Enter
        return;
    } else {
        key = LetterKey(final);
        // Esc O 2 P: older xterms send the modifier as the only parameter.
        if (ss3 && count == 1) modifiers = numbers[0];
    }
    if (key) EmitExtended(out, key, modifiers);
}

bool KeyDecoder::Pending() const {
    switch (state_) {
    case State::kGround:
    case State::kCsiReply: return false;
    case State::kString: return reply_.text.empty();
    default: return true;
    }
}

bool KeyDecoder::KeyMayFollow() const {
    return Pending() && !(state_ == State::kStringEscape && !reply_.text.empty());
}

void KeyDecoder::Timeout(std::vector<KeyEvent>& out) {
    switch (state_) {
    case State::kEscape: EmitNamed(out, "Esc"); break;
    case State::kCsiReply: return;
    case State::kString:
        if (!reply_.text.empty()) return;
        StringWasKey(out);
        break;
    case State::kStringEscape:
        if (reply_.text.empty()) {
            StringWasKey(out);
            EmitNamed(out, "Esc");
        } else {
            EndReply();
            stEnding_ = true;
        }
        break;
    default: break;
    }
    state_ = State::kGround;
    utf8_ = Utf8Decoder();
}

std::vector<TerminalReply> KeyDecoder::TakeReplies() {
    std::vector<TerminalReply> replies;
    replies.swap(replies_);
    return replies;
}

}  // namespace host
