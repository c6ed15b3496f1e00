// The text forms beside the raw asset files, and the converter between them.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "machine/emulated/rom_font.h"
#include "requester/assets/assets.h"
#include "tools/art_text/art_text.h"

namespace {

// Binary mode keeps line ends and control bytes as they are in the file, which the byte-for-byte
// comparisons need. A file that cannot be opened is recorded as a failure and gives an empty
// string, and the caller carries on.
std::string ReadAsset(const std::string& name) {
    std::ifstream in(std::string(SOURCE_DIR) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<uint8_t> Bytes(const std::string& s) {
    return std::vector<uint8_t>(s.begin(), s.end());
}

// One image in its three forms: stem plus .bin and .txt name the files, embedded points at the
// array linked into the program. isFont picks the pair of converters.
struct Asset {
    const char* stem;
    bool isFont;
    const uint8_t* embedded;
    size_t size;
};

const Asset kAssets[] = {
    {"requester/assets/requester_font", true, requesterFont, sizeof requesterFont},
    {"requester/assets/intro_screen", false, introScreen, sizeof introScreen},
    {"requester/assets/form_screen", false, formScreen, sizeof formScreen},
    {"requester/assets/closing_screen", false, closingScreen, sizeof closingScreen},
    {"machine/emulated/rom_font", true, emulated::romFont8x16, sizeof emulated::romFont8x16},
};

// The raw file is the middle term: the array must equal it, the text must parse to it, and it must
// print back to exactly that text. The last check also catches a text that parses well but is not
// laid out as the converter writes it.
TEST(AssetFiles, TextFormRawBytesAndEmbeddedArrayAgree) {
    for (const Asset& asset : kAssets) {
        SCOPED_TRACE(asset.stem);
        const std::vector<uint8_t> raw = Bytes(ReadAsset(std::string(asset.stem) + ".bin"));
        const std::string text = ReadAsset(std::string(asset.stem) + ".txt");
        ASSERT_EQ(raw.size(), asset.size);
        EXPECT_EQ(raw, std::vector<uint8_t>(asset.embedded, asset.embedded + asset.size));
        std::vector<uint8_t> parsed;
        std::string error;
        const bool ok = asset.isFont ? artText::FontFromText(text, parsed, error)
                                     : artText::CellsFromText(text, parsed, error);
        ASSERT_TRUE(ok) << error;
        EXPECT_EQ(parsed, raw);
        EXPECT_EQ(asset.isFont ? artText::FontToText(raw) : artText::CellsToText(raw), text);
    }
}

TEST(ArtText, EveryByteSurvivesAnyNumberOfRows) {
    for (size_t rows : {1u, 19u, 25u}) {
        std::vector<uint8_t> cells(rows * 160);
        // Seven times an even index is even, so without the row term no row would hold an odd
        // character code. With it the odd rows do: byte 160 is 1120 + 1 = 1121, stored as 97.
        for (size_t i = 0; i < cells.size(); ++i) cells[i] = static_cast<uint8_t>(i * 7 + i / 160);
        std::vector<uint8_t> back;
        std::string error;
        ASSERT_TRUE(artText::CellsFromText(artText::CellsToText(cells), back, error)) << error;
        EXPECT_EQ(back, cells);
    }
    std::vector<uint8_t> font(4096);
    // As 13 is odd, each run of 256 bytes holds every value once. The second term shifts each run,
    // so that runs in the wrong order would show: byte 0 is 0, byte 256 is 3328 + 1, stored as 1.
    for (size_t i = 0; i < font.size(); ++i) font[i] = static_cast<uint8_t>(i * 13 + i / 256);
    std::vector<uint8_t> back;
    std::string error;
    ASSERT_TRUE(artText::FontFromText(artText::FontToText(font), back, error)) << error;
    EXPECT_EQ(back, font);
}

TEST(ArtText, NulAndCode255HaveTheirOwnVisibleStandIns) {
    EXPECT_NE(artText::UnicodeOf(0), artText::UnicodeOf(32));
    EXPECT_NE(artText::UnicodeOf(255), artText::UnicodeOf(32));
    EXPECT_NE(artText::UnicodeOf(0), artText::UnicodeOf(255));
    // Reading the text back needs a different character for each code, so all 32640 pairs are
    // compared; the first clash ends the test.
    for (int a = 0; a < 256; ++a)
        for (int b = a + 1; b < 256; ++b)
            ASSERT_NE(artText::UnicodeOf(static_cast<uint8_t>(a)),
                      artText::UnicodeOf(static_cast<uint8_t>(b)))
                << a << " and " << b;
}

TEST(ArtText, RejectsDamagedText) {
    const std::string good = artText::CellsToText(std::vector<uint8_t>(160, 0x41));
    // The first text loses the bar and the line end after it and gets a line end back, so only the
    // bar is gone. The last one stops before the background section.
    const std::string damaged[] = {
        good.substr(0, good.find('|')) + "\n" + good.substr(good.find('|') + 2),  // no '|'
        "chars\n" + std::string(80, 'A') + "x|\nforeground\n" + std::string(80, '0') +
            "\nbackground\n" + std::string(80, '0') + "\n",  // 81 chars
        "chars\n" + std::string(79, 'A') + "\xE2\x82\xAC|\nforeground\n" + std::string(80, '0') +
            "\nbackground\n" + std::string(80, '0') + "\n",  // euro sign
        "chars\n" + std::string(80, 'A') + "|\nforeground\n" + std::string(79, '0') + "g" +
            "\nbackground\n" + std::string(80, '0') + "\n",  // not hex
        "chars\n" + std::string(80, 'A') + "|\nforeground\n" + std::string(80, '0') + "\n",
    };
    for (const std::string& text : damaged) {
        std::vector<uint8_t> cells;
        std::string error;
        EXPECT_FALSE(artText::CellsFromText(text, cells, error)) << text;
    }
    std::string font = artText::FontToText(std::vector<uint8_t>(4096, 0));
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_FALSE(artText::FontFromText(font.substr(0, font.size() - 9), bytes, error));  // short
    // The short text above was cut from a copy, so this one still has its full length and the 'x'
    // is its only fault. An all-zero font is sure to offer a row of eight dots to search for.
    font[font.find("........")] = 'x';
    EXPECT_FALSE(artText::FontFromText(font, bytes, error));
}

}  // namespace
