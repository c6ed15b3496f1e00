// Converts the screen font and cell images between raw bytes and their text forms.
//   art_text font-text FONT.bin FONT.txt      font bytes to text
//   art_text font-bytes FONT.txt FONT.bin     text to font bytes
//   art_text cells-text IMAGE.bin IMAGE.txt   cell image bytes (whole rows of 160) to text
//   art_text cells-bytes IMAGE.txt IMAGE.bin  text to cell image bytes
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/art_text/art_text.h"

namespace {

bool ReadFile(const std::string& path, std::string& contents) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    contents.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

bool WriteFile(const std::string& path, const std::string& contents) {
    std::ofstream out(path, std::ios::binary);
    out << contents;
    return static_cast<bool>(out.flush());
}

int Usage() {
    std::cerr << "usage: art_text font-text|font-bytes|cells-text|cells-bytes IN OUT\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return Usage();
    const std::string mode = argv[1];
    std::string in;
    if (!ReadFile(argv[2], in)) {
        std::cerr << argv[2] << ": cannot read\n";
        return 1;
    }
    const std::vector<uint8_t> inBytes(in.begin(), in.end());
    std::string out;
    std::string error;
    std::vector<uint8_t> bytes;
    if (mode == "font-text") {
        if (inBytes.size() != artText::kGlyphs * artText::kGlyphBytes) {
            std::cerr << argv[2] << ": a font is 4096 bytes\n";
            return 1;
        }
        out = artText::FontToText(inBytes);
    } else if (mode == "cells-text") {
        if (inBytes.empty() || inBytes.size() % artText::kRowBytes != 0) {
            std::cerr << argv[2] << ": a cell image is whole rows of 160 bytes\n";
            return 1;
        }
        out = artText::CellsToText(inBytes);
    } else if (mode == "font-bytes" || mode == "cells-bytes") {
        const bool ok = mode == "font-bytes" ? artText::FontFromText(in, bytes, error)
                                             : artText::CellsFromText(in, bytes, error);
        if (!ok) {
            std::cerr << argv[2] << ": " << error << '\n';
            return 1;
        }
        out.assign(bytes.begin(), bytes.end());
    } else {
        return Usage();
    }
    if (!WriteFile(argv[3], out)) {
        std::cerr << argv[3] << ": cannot write\n";
        return 1;
    }
    return 0;
}
