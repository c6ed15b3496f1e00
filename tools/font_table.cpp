// Turns a font's text form (a "glyph XX" line, then 16 rows of 8 "#" or "." for each of the
// 256 codes in order; ";" starts a comment) into a C++ table of 4096 bytes, one byte a scan
// line, bit 7 the leftmost pixel.
//
//   font_table SOURCE.txt OUTPUT.cpp NAMESPACE::TABLE_NAME HEADER
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

int Fail(const std::string& source, int line, const std::string& what) {
    std::cerr << source << ":" << line << ": " << what << "\n";
    return 1;
}

}  // namespace

// Checks the whole source before opening the output, so a faulty source leaves an existing table
// untouched. Rows are simply appended, which is why the glyphs must come in code order.
int main(int argc, char** argv) {
    if (argc != 5) {
        std::cerr << "usage: font_table SOURCE.txt OUTPUT.cpp NAMESPACE::TABLE_NAME HEADER\n";
        return 2;
    }
    const std::string source = argv[1];
    std::ifstream in(source);
    if (!in) return Fail(source, 0, "cannot read");
    std::vector<unsigned char> table;
    int expectedCode = 0;
    int rowsLeft = 0;
    int lineNumber = 0;
    std::string line;
    while (std::getline(in, line)) {
        ++lineNumber;
        // Without a ';' find gives npos and substr keeps the whole line. A comment may also follow
        // a header or a row.
        std::string text = line.substr(0, line.find(';'));
        while (!text.empty() && (text.back() == ' ' || text.back() == '\r')) text.pop_back();
        if (text.empty()) {
            // Blank and comment lines may stand between glyphs, but not among a glyph's rows.
            if (rowsLeft > 0) return Fail(source, lineNumber, "glyph has fewer than 16 rows");
            continue;
        }
        if (text.rfind("glyph ", 0) == 0) {
            if (rowsLeft > 0) return Fail(source, lineNumber, "glyph has fewer than 16 rows");
            unsigned code = 0;
            // Reads at most two hexadecimal digits and ignores the rest of the line. After glyph
            // FF the expected code is 256, which two digits cannot reach, so a further header
            // fails.
            if (std::sscanf(text.c_str() + 6, "%2x", &code) != 1 ||
                static_cast<int>(code) != expectedCode) {
                char want[8];
                std::snprintf(want, sizeof want, "%02X", expectedCode);
                return Fail(source, lineNumber, std::string("expected glyph ") + want);
            }
            ++expectedCode;
            rowsLeft = 16;
            continue;
        }
        if (rowsLeft == 0) return Fail(source, lineNumber, "row outside a glyph");
        if (text.size() != 8 || text.find_first_not_of("#.") != std::string::npos) {
            return Fail(source, lineNumber, "a row is 8 of \"#\" or \".\"");
        }
        unsigned char bits = 0;
        for (int x = 0; x < 8; ++x) {
            // Mark 0 sets 80h and mark 7 sets 01h, so "#......#" gives 81h.
            if (text[x] == '#') bits |= static_cast<unsigned char>(0x80 >> x);
        }
        table.push_back(bits);
        --rowsLeft;
    }
    // With 256 headers and 16 rows after each, the table has exactly the 4096 bytes declared
    // below.
    if (rowsLeft > 0 || expectedCode != 256) return Fail(source, lineNumber, "needs 256 glyphs");

    const std::string name = argv[3];
    const size_t colons = name.find("::");
    if (colons == std::string::npos) return Fail(name, 0, "the table name needs its namespace");
    std::ofstream out(argv[2]);
    // Without a slash, npos + 1 wraps to 0 and the whole name is kept.
    out << "// Generated from " << source.substr(source.find_last_of('/') + 1)
        << " by tools/font_table; edit that file.\n";
    out << "#include \"" << argv[4] << "\"\n\n";
    out << "namespace " << name.substr(0, colons) << " {\n\n";
    // A const at namespace scope is local to its source file unless declared extern.
    out << "extern const uint8_t " << name.substr(colons + 2) << "[4096] = {\n";
    for (size_t i = 0; i < table.size(); ++i) {
        char byte[8];
        std::snprintf(byte, sizeof byte, "0x%02X,", table[i]);
        // Sixteen bytes a line put one glyph on each line of the table.
        out << (i % 16 == 0 ? "    " : " ") << byte << (i % 16 == 15 ? "\n" : "");
    }
    out << "};\n\n}  // namespace " << name.substr(0, colons) << "\n";
    return out ? 0 : 1;
}
