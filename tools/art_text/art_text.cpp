/*
 * Converts the 4096-byte screen font and 80-column cell images to editable text and back. The
 * writers walk the bytes in order and trust the caller for the input size; the readers split the
 * text with Lines, check its shape and put the reason for the first fault in error. UnicodeOf and
 * CodeOf are the two directions of one character mapping, and CodeOf checks its answer against
 * UnicodeOf, so that a cell read from text is written back as the same character.
 */
#include "tools/art_text/art_text.h"

#include <sstream>

#include "host/common/cp437.h"
#include "host/common/utf8.h"

namespace artText {
namespace {

// Codes 00h and FFh are blank glyphs, which the terminal shows as spaces; in the text form they
// get visible stand-ins of their own, so that they survive an edit and differ from code 20h.
constexpr char32_t kNulStandIn = 0x2400;  // ␀
constexpr char32_t kFfStandIn = 0x237D;   // ⍽

// Four bytes hold the longest UTF-8 sequence; the result of host::AppendUtf8 serves as the count
// of bytes to append.
void AppendUtf8(std::string& out, char32_t c) {
    char bytes[4];
    out.append(bytes, host::AppendUtf8(bytes, c));
}

// The code of a character of the character layer: exactly the characters that UnicodeOf gives.
bool CodeOf(char32_t c, uint8_t& code) {
    if (c == kNulStandIn) {
        code = 0x00;
    } else if (c == kFfStandIn) {
        code = 0xFF;
    } else if (!host::CharacterCode(c, &code)) {
        return false;
    }
    // Turns away a character that host::CharacterCode accepts but UnicodeOf writes differently,
    // such as one mapped to FFh that is not U+237D. Each code thus has a single spelling.
    return UnicodeOf(code) == c;
}

// Drops a carriage return before the newline, so CRLF files read alike. A final newline adds no
// empty line, which matters to CellsFromText, where an empty line inside a layer counts as a row.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// Takes either case, though the writers give capitals; -1 marks any other character.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

const char kHexDigits[] = "0123456789ABCDEF";

}  // namespace

char32_t UnicodeOf(uint8_t code) {
    if (code == 0x00) return kNulStandIn;
    if (code == 0xFF) return kFfStandIn;
    return host::GlyphCharacter(code);
}

// Indexes the font unchecked, so it must hold all 4096 bytes.
std::string FontToText(const std::vector<uint8_t>& font) {
    std::string out;
    for (int g = 0; g < kGlyphs; ++g) {
        out += "glyph ";
        out += kHexDigits[g >> 4];
        out += kHexDigits[g & 15];
        out += ' ';
        AppendUtf8(out, UnicodeOf(static_cast<uint8_t>(g)));
        out += '\n';
        for (int k = 0; k < kGlyphBytes; ++k) {
            const uint8_t bits = font[kGlyphBytes * g + k];
            // Bit 7 comes first as the leftmost mark: 81h becomes "#......#".
            for (int b = 7; b >= 0; --b) out += (bits >> b) & 1 ? '#' : '.';
            out += '\n';
        }
    }
    return out;
}

// Glyphs may come in any order, but each of the 256 must come exactly once. The font is cleared at
// the start, so after a fault it holds a partial result.
bool FontFromText(const std::string& text, std::vector<uint8_t>& font, std::string& error) {
    font.assign(kGlyphs * kGlyphBytes, 0);
    std::vector<bool> seen(kGlyphs, false);
    int glyph = -1;
    // A full row count means that no glyph is open, which lets the first header pass the check for
    // an unfinished glyph.
    int row = kGlyphBytes;
    int lineNumber = 0;
    const auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(lineNumber) + ": " + why;
        return false;
    };
    for (const std::string& line : Lines(text)) {
        ++lineNumber;
        if (line.empty() || line[0] == ';') continue;
        if (line.compare(0, 6, "glyph ") == 0) {
            if (row != kGlyphBytes) return fail("glyph has fewer than 16 rows");
            // Eight characters are the prefix and two digits; whatever follows is ignored. "glyph
            // 41 A" gives 4 * 16 + 1 = 65.
            const int high = line.size() >= 8 ? HexValue(line[6]) : -1;
            const int low = line.size() >= 8 ? HexValue(line[7]) : -1;
            if (high < 0 || low < 0) return fail("glyph code is not two hexadecimal digits");
            glyph = high * 16 + low;
            if (seen[glyph]) return fail("glyph given twice");
            seen[glyph] = true;
            row = 0;
            continue;
        }
        if (glyph < 0 || row == kGlyphBytes) return fail("row outside a glyph");
        if (line.size() != 8) return fail("row is not 8 marks");
        uint8_t bits = 0;
        for (char c : line) {
            if (c != '#' && c != '.') return fail("row holds a mark other than '#' and '.'");
            bits = static_cast<uint8_t>(bits << 1 | (c == '#'));
        }
        font[kGlyphBytes * glyph + row++] = bits;
    }
    if (row != kGlyphBytes) return fail("last glyph has fewer than 16 rows");
    // A missing glyph has no line to point at, so this message goes around fail and gives the code
    // in decimal.
    for (int g = 0; g < kGlyphs; ++g) {
        if (!seen[g]) {
            error = "glyph " + std::to_string(g) + " is missing";
            return false;
        }
    }
    return true;
}

std::string CellsToText(const std::vector<uint8_t>& cells) {
    const size_t rows = cells.size() / kRowBytes;
    std::string out = "chars\n";
    for (size_t r = 0; r < rows; ++r) {
        for (int c = 0; c < kColumns; ++c) AppendUtf8(out, UnicodeOf(cells[r * kRowBytes + 2 * c]));
        // The bar marks the row's end, so blanks before it stay visible and are not trailing
        // spaces.
        out += "|\n";
    }
    const char* names[2] = {"foreground\n", "background\n"};
    for (int layer = 0; layer < 2; ++layer) {
        out += names[layer];
        for (size_t r = 0; r < rows; ++r) {
            for (int c = 0; c < kColumns; ++c) {
                const uint8_t attribute = cells[r * kRowBytes + 2 * c + 1];
                // Attribute 1Fh gives F in the foreground layer and 1 in the background layer.
                out += kHexDigits[layer == 0 ? attribute & 15 : attribute >> 4];
            }
            out += '\n';
        }
    }
    return out;
}

// Works in two passes: the first sorts lines into layers, the second decodes them row by row. The
// numbers lists keep each row's place in the file, so that faults found in the second pass still
// name the right line.
bool CellsFromText(const std::string& text, std::vector<uint8_t>& cells, std::string& error) {
    const std::vector<std::string> lines = Lines(text);
    const char* names[3] = {"chars", "foreground", "background"};
    std::vector<std::string> layers[3];
    std::vector<size_t> numbers[3];
    int layer = -1;
    size_t lineNumber = 0;
    const auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(lineNumber) + ": " + why;
        return false;
    };
    for (const std::string& line : lines) {
        ++lineNumber;
        // Only the next layer's name is recognised, which fixes their order; a repeated name is
        // stored as a row and fails the later checks.
        if (layer + 1 < 3 && line == names[layer + 1]) {
            ++layer;
            continue;
        }
        if (layer < 0) {
            if (line.empty() || line[0] == ';') continue;
            return fail("text before the chars layer");
        }
        layers[layer].push_back(line);
        numbers[layer].push_back(lineNumber);
    }
    if (layer != 2) return fail("the chars, foreground and background layers are not all there");
    const size_t rows = layers[0].size();
    if (layers[1].size() != rows || layers[2].size() != rows)
        return fail("the layers differ in height");
    // Starts from zero because the two colour layers are ORed into the attribute byte separately.
    cells.assign(rows * kRowBytes, 0);
    for (size_t r = 0; r < rows; ++r) {
        lineNumber = numbers[0][r];
        const std::string& chars = layers[0][r];
        size_t pos = 0;
        for (int c = 0; c < kColumns; ++c) {
            char32_t u;
            uint8_t code;
            if (pos >= chars.size()) return fail("row ends early");
            // Columns are counted in characters, not bytes, since one character may take several
            // bytes; pos moves past each one read.
            if (!host::NextUtf8(chars, &pos, &u)) return fail("row is not UTF-8");
            if (!CodeOf(u, code)) return fail("character outside code page 437");
            cells[r * kRowBytes + 2 * c] = code;
        }
        if (chars.substr(pos) != "|") return fail("row does not end in '|' after 80 characters");
        for (int l = 1; l < 3; ++l) {
            lineNumber = numbers[l][r];
            const std::string& digits = layers[l][r];
            if (digits.size() != kColumns) return fail("colour row is not 80 digits");
            for (int c = 0; c < kColumns; ++c) {
                const int v = HexValue(digits[c]);
                if (v < 0) return fail("colour is not a hexadecimal digit");
                // Digits F and 1 rebuild the attribute as 0Fh | 10h = 1Fh.
                cells[r * kRowBytes + 2 * c + 1] |= static_cast<uint8_t>(l == 1 ? v : v << 4);
            }
        }
    }
    return true;
}

}  // namespace artText
