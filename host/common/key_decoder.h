// Terminal input to BIOS keys: bytes, the escape sequences of xterm, VT220 and rxvt, and UTF-8
// become the BIOS words that INT 16h hands out. The terminal's replies to queries come in on the
// same input, at any time and in any split, and are taken out whole: a reply never becomes a key.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "host/common/key_event.h"
#include "host/common/utf8.h"

namespace host {

// A reply of the terminal: a control sequence with a private marker (CSI ? ... c for DA1,
// CSI ? ... $ y for DECRQM), an operating system command (OSC, the colour replies) or a device
// control string (DCS, the XTVERSION and DECRQSS replies).
struct TerminalReply {
    enum class Kind : uint8_t { kCsi, kOsc, kDcs };
    Kind kind;
    // CSI: from the private marker to the final byte ("?62;22c"); OSC and DCS: the string
    // between the introducer and the terminator ("4;0;rgb:0000/0000/0000", ">|XTerm(379)").
    std::string text;
};

class KeyDecoder {
  public:
    void Feed(uint8_t byte, std::vector<KeyEvent>& out);
    void Feed(const uint8_t* bytes, size_t count, std::vector<KeyEvent>& out);
    // True while what came last may still go on: after an Esc, inside a key's sequence or a
    // UTF-8 character, or at the end of a reply that may be ended by its last Esc. The caller
    // waits at most the Esc timeout for the next byte, then calls Timeout.
    bool Pending() const;
    // True while a key may still come of what came last (Pending, but for the Esc that may end
    // a reply): what a program that asks whether a key waits is told.
    bool KeyMayFollow() const;
    // True between keys and replies: nothing that came is still to be made a key or a reply of.
    bool Between() const { return state_ == State::kGround; }
    // No byte came in time: a lone Esc is the Esc key, Esc with "P" Alt+P; an unfinished key
    // sequence is dropped; a reply that a lone Esc ended is whole. A reply begun stays begun: a
    // slow link splits one with pauses longer than a typist's.
    void Timeout(std::vector<KeyEvent>& out);
    // The replies taken out so far, in the order they came; they are handed out once.
    std::vector<TerminalReply> TakeReplies();

    static constexpr int kEscTimeoutMilliseconds = 40;

  private:
    enum class State : uint8_t {
        kGround,
        kEscape,
        kCsi,
        kSs3,
        kLinuxFunction,
        kUtf8,
        kCsiReply,      // CSI with a private marker: no key has one
        kString,        // an OSC or DCS
        kStringEscape,  // an Esc inside an OSC or DCS: its terminator, or what ends it
    };

    void Ground(uint8_t byte, std::vector<KeyEvent>& out);
    void Escape(uint8_t byte, std::vector<KeyEvent>& out);
    void EndSequence(uint8_t final, bool ss3, std::vector<KeyEvent>& out);
    void Utf8(uint8_t byte, std::vector<KeyEvent>& out);
    void ReplyByte(uint8_t byte, std::vector<KeyEvent>& out);
    void StringByte(uint8_t byte, std::vector<KeyEvent>& out);
    // The reply begun is whole: handed out unless it grew past the longest reply.
    void EndReply();
    // The Esc and introducer that began a string with nothing after them were a key.
    void StringWasKey(std::vector<KeyEvent>& out);

    State state_ = State::kGround;
    uint8_t length_ = 0;     // parameter bytes kept in params_
    bool overlong_ = false;  // more parameter bytes than params_ holds: ignore the sequence
    char params_[16] = {};
    Utf8Decoder utf8_;
    TerminalReply reply_ = {};  // the reply begun
    // A reply was ended by a lone Esc at the timeout: a "\" next is the rest of its ST, which a
    // pause split.
    bool stEnding_ = false;
    std::vector<TerminalReply> replies_;
};

}  // namespace host
