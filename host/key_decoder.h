// Terminal input to BIOS keys: bytes, the escape sequences of xterm, VT220 and rxvt, and UTF-8
// become the (scan code, character) pairs that INT 16h hands out.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "host/utf8.h"

namespace host {

struct KeyEvent {
    bool ctrlBreak;  // Ctrl+\: the Ctrl+Break key, which puts no pair in the buffer
    uint8_t scan;
    uint8_t character;  // 0 for an extended key (arrows, F1, Alt+letter)
};

class KeyDecoder {
  public:
    void Feed(uint8_t byte, std::vector<KeyEvent>& out);
    void Feed(const uint8_t* bytes, size_t count, std::vector<KeyEvent>& out);
    // True after an Esc that may still start a sequence: the caller waits at most the Esc
    // timeout for the next byte, then calls Timeout.
    bool Pending() const { return state_ != State::kGround; }
    // No byte came in time: a lone Esc is the Esc key; an unfinished sequence is dropped.
    void Timeout(std::vector<KeyEvent>& out);

    static constexpr int kEscTimeoutMilliseconds = 40;

  private:
    enum class State : uint8_t { kGround, kEscape, kCsi, kSs3, kLinuxFunction, kUtf8 };

    void Ground(uint8_t byte, std::vector<KeyEvent>& out);
    void EndSequence(uint8_t final, bool ss3, std::vector<KeyEvent>& out);
    void Utf8(uint8_t byte, std::vector<KeyEvent>& out);

    State state_ = State::kGround;
    uint8_t length_ = 0;     // parameter bytes kept in params_
    bool overlong_ = false;  // more parameter bytes than params_ holds: ignore the sequence
    char params_[16] = {};
    Utf8Decoder utf8_;
};

}  // namespace host
