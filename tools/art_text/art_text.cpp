#include "tools/art_text/art_text.h"

#include <sstream>

namespace artText {
namespace {

// Code page 437 as a VGA shows it: 01h-1Fh and 7Fh are pictures, not control codes.
constexpr char32_t kLow[32] = {
    0x2400, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};
constexpr char32_t kHigh[129] = {
    0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x237D};

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Decodes the UTF-8 character at `pos` and advances past it; false on a malformed sequence.
bool NextUtf8(const std::string& s, size_t& pos, char32_t& c) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = byte(pos);
  int extra = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : -1;
  if (extra < 0 || pos + extra >= s.size()) return false;
  c = extra == 0 ? lead : extra == 1 ? (lead & 0x1F) : (lead & 0x0F);
  for (int i = 1; i <= extra; ++i) {
    if ((byte(pos + i) & 0xC0) != 0x80) return false;
    c = (c << 6) | (byte(pos + i) & 0x3F);
  }
  pos += 1 + extra;
  return true;
}

bool CodeOf(char32_t c, uint8_t& code) {
  for (int i = 0; i < 256; ++i) {
    if (UnicodeOf(static_cast<uint8_t>(i)) == c) {
      code = static_cast<uint8_t>(i);
      return true;
    }
  }
  return false;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

const char kHexDigits[] = "0123456789ABCDEF";

}  // namespace

char32_t UnicodeOf(uint8_t code) {
  if (code < 32) return kLow[code];
  if (code < 127) return code;
  return kHigh[code - 127];
}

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
      for (int b = 7; b >= 0; --b) out += (bits >> b) & 1 ? '#' : '.';
      out += '\n';
    }
  }
  return out;
}

bool FontFromText(const std::string& text, std::vector<uint8_t>& font, std::string& error) {
  font.assign(kGlyphs * kGlyphBytes, 0);
  std::vector<bool> seen(kGlyphs, false);
  int glyph = -1;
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
    out += "|\n";
  }
  const char* names[2] = {"foreground\n", "background\n"};
  for (int layer = 0; layer < 2; ++layer) {
    out += names[layer];
    for (size_t r = 0; r < rows; ++r) {
      for (int c = 0; c < kColumns; ++c) {
        const uint8_t attribute = cells[r * kRowBytes + 2 * c + 1];
        out += kHexDigits[layer == 0 ? attribute & 15 : attribute >> 4];
      }
      out += '\n';
    }
  }
  return out;
}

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
  cells.assign(rows * kRowBytes, 0);
  for (size_t r = 0; r < rows; ++r) {
    lineNumber = numbers[0][r];
    const std::string& chars = layers[0][r];
    size_t pos = 0;
    for (int c = 0; c < kColumns; ++c) {
      char32_t u;
      uint8_t code;
      if (pos >= chars.size() || !NextUtf8(chars, pos, u)) return fail("row ends early");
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
        cells[r * kRowBytes + 2 * c + 1] |= static_cast<uint8_t>(l == 1 ? v : v << 4);
      }
    }
  }
  return true;
}

}  // namespace artText
