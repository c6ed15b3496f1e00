/*
 * Converts characters to UTF-8 and back. The decoder's fields carry an unfinished character from
 * one Feed to the next; NextUtf8 runs a fresh decoder along a string until a character is whole or
 * refused.
 */
#include "host/common/utf8.h"

namespace host {

char* AppendUtf8(char* out, char32_t c) {
    if (c < 0x80) {
        *out++ = static_cast<char>(c);
    } else if (c < 0x800) {
        *out++ = static_cast<char>(0xC0 | (c >> 6));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (c >> 12));
        *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (c >> 18));
        *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

Utf8Decoder::Step Utf8Decoder::Feed(uint8_t byte, char32_t* character) {
    if (left_ > 0) {
        if ((byte & 0xC0) != 0x80) {
            // The byte is not consumed: to keep it, the caller feeds it again, now as a first
            // byte.
            left_ = 0;
            return Step::kInterrupted;
        }
        value_ = value_ << 6 | (byte & 0x3F);
        if (--left_ > 0) return Step::kMore;
        // E0 80 80 adds up to 0, under its minimum of 800h, so it is refused as overlong.
        if (value_ < minimum_ || value_ > 0x10FFFF || (value_ >= 0xD800 && value_ <= 0xDFFF)) {
            return Step::kInvalid;
        }
        *character = value_;
        return Step::kCharacter;
    }
    if (byte < 0x80) {
        *character = byte;
        return Step::kCharacter;
    }
    if (byte < 0xC2 || byte > 0xF4) return Step::kInvalid;
    left_ = byte < 0xE0 ? 1 : byte < 0xF0 ? 2 : 3;
    // Keeps the lead's own bits: for E2h two bytes follow, the mask is 0Fh and the value starts as
    // 2.
    value_ = byte & (0x3F >> left_);
    minimum_ = left_ == 1 ? 0x80 : left_ == 2 ? 0x800 : 0x10000;
    return Step::kMore;
}

bool NextUtf8(const std::string& text, size_t* pos, char32_t* character) {
    Utf8Decoder decoder;
    for (size_t i = *pos; i < text.size(); ++i) {
        switch (decoder.Feed(static_cast<uint8_t>(text[i]), character)) {
        case Utf8Decoder::Step::kMore: continue;
        case Utf8Decoder::Step::kCharacter: *pos = i + 1; return true;
        // pos has not moved; a caller that goes on must advance it.
        default: return false;
        }
    }
    return false;
}

}  // namespace host
