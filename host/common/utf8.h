// UTF-8 both ways: the encoder, and the one decoder, fed a byte at a time, for terminal input as
// for text.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>

namespace host {

// Appends the UTF-8 form of a character to out (at most 4 bytes) and returns the new end.
char* AppendUtf8(char* out, char32_t character);

// Takes the bytes of UTF-8 one at a time. What no character is made of is refused: continuation
// bytes without a lead, C0h, C1h and F5h-FFh, overlong forms, surrogates, codes above U+10FFFF.
class Utf8Decoder {
  public:
    enum class Step : uint8_t {
        kMore,         // the byte begins or goes on with a character
        kCharacter,    // a character is whole
        kInvalid,      // the byte, with those before it, makes no character: all dropped
        kInterrupted,  // the byte cannot go on with the character begun: that is dropped, and the
                       // byte not taken (it begins what comes next)
    };
    Step Feed(uint8_t byte, char32_t* character);

  private:
    uint8_t left_ = 0;  // continuation bytes still to come
    char32_t value_ = 0;
    char32_t minimum_ = 0;  // the least value that needs this many bytes
};

// Decodes the character at pos in text and moves pos past it; false for bytes that are not
// UTF-8 or end before the character does.
bool NextUtf8(const std::string& text, size_t* pos, char32_t* character);

}  // namespace host
