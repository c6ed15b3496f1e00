// The smoke program on DOSBox and on the emulated PC: the same keys give the same screen, the
// same key codes, the same request-like file and the same exit code; and what DOSBox does with
// a refused create and with a full disk.
#include <stdlib.h>

#include <gtest/gtest.h>

#include "host/common/session.h"
#include "machine/machine.h"
#include "tests/dos/dosbox_driver.h"
#include "tests/dos/screen_cells.h"

namespace {

// A letter, Enter, Esc, Backspace and Up, then "." to end the codes; the last key ends the
// program, well after the screenshot frame.
const char kKeys[] = "\"a\" Enter Esc Backspace Up \".\" @100 Space";
const uint64_t kScreenshotFrame = 70;
const int kCodesRead = 7;

// SMOKE.REQ: the key codes, then the screen's 25 rows of characters and 25 of attributes.
struct SmokeFile {
    std::string keys;
    std::vector<std::string> characters;  // 80 a row
    std::vector<std::string> attributes;  // 80 a row, as bytes
};

SmokeFile ParseSmokeFile(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find("\r\n", at);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    SmokeFile file;
    if (lines.size() != 51) {
        ADD_FAILURE() << "SMOKE.REQ has " << lines.size() << " lines";
        return file;
    }
    file.keys = lines[0];
    for (int row = 0; row < 25; ++row) {
        file.characters.push_back(lines[1 + row]);
        std::string bytes;
        for (size_t i = 0; i + 1 < lines[26 + row].size(); i += 2) {
            bytes += char(strtol(lines[26 + row].substr(i, 2).c_str(), nullptr, 16));
        }
        file.attributes.push_back(bytes);
    }
    return file;
}

struct EmulatedRun {
    int exitCode;
    std::string file;
};

EmulatedRun RunOnEmulatedPc(const std::string& keys) {
    host::Session session;
    session.SetKeys(keys);
    int exitCode = session.Run(ProgramEntry);
    return {exitCode, session.ReadFile("SMOKE.REQ")};
}

// The default palette's 16 text colours, 6-bit DAC values widened to 8 bits.
struct Rgb {
    int r, g, b;
};
Rgb TextColour(int colour) {
    static const int kDac[16][3] = {
        {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
        {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
        {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
    };
    auto widen = [](int v) { return (v * 255 + 31) / 63; };
    return {widen(kDac[colour][0]), widen(kDac[colour][1]), widen(kDac[colour][2])};
}

// The cells of the screenshot that do not show what the text memory copy holds: a cell may only
// have its foreground and background colours, a glyph needs both, a blank only the background
// (the cursor's cell may show the cursor in the foreground colour). DOSBox draws through a
// 5-6-5 surface: its components come out up to 7 below the 8-bit widening of the DAC value.
std::string CellsNotShown(const dosbox::Image& shot, const SmokeFile& file, int cursorColumn,
                          int cursorRow) {
    std::string wrong;
    for (int row = 0; row < 25; ++row) {
        for (int column = 0; column < 80; ++column) {
            uint8_t character = file.characters[row][column];
            uint8_t attribute = file.attributes[row][column];
            Rgb fg = TextColour(attribute & 15), bg = TextColour(attribute >> 4 & 7);
            int fgPixels = 0, bgPixels = 0, others = 0;
            for (int y = row * 16; y < row * 16 + 16; ++y) {
                for (int x = column * 9; x < column * 9 + 9; ++x) {
                    const uint8_t* p = &shot.rgb[(size_t(y) * shot.width + x) * 3];
                    auto near = [p](Rgb c) {
                        return abs(p[0] - c.r) <= 8 && abs(p[1] - c.g) <= 8 && abs(p[2] - c.b) <= 8;
                    };
                    if (near(fg))
                        ++fgPixels;
                    else if (near(bg))
                        ++bgPixels;
                    else
                        ++others;
                }
            }
            bool blank = character == ' ' || character == 0 || character == 255;
            bool atCursor = column + 1 == cursorColumn && row + 1 == cursorRow;
            bool shown =
                others == 0 && bgPixels > 0 && (blank ? fgPixels == 0 || atCursor : fgPixels > 0);
            if (!shown && wrong.size() < 200) {
                wrong +=
                    " column " + std::to_string(column + 1) + " row " + std::to_string(row + 1);
            }
        }
    }
    return wrong;
}

TEST(SmokeProgram, WrapsScrollsAndEchoesKeyCodesOnTheEmulatedPc) {
    EmulatedRun run = RunOnEmulatedPc(kKeys);
    EXPECT_EQ(run.exitCode, kCodesRead);
    SmokeFile file = ParseSmokeFile(run.file);
    ASSERT_EQ(file.characters.size(), 25u);
    EXPECT_EQ(file.keys, "keys 97 13 27 8 0 72 46");
    // Thirty numbered lines, eight of them two rows long, and three more rows: the screen has
    // scrolled by 21 rows, so line 13 is on top and line 16 wraps over rows 4 and 5.
    EXPECT_EQ(file.characters[0].substr(0, 26), "line 13: nopqrstuvwxyzabcd");
    EXPECT_EQ(file.characters[3].substr(0, 10), "line 16: q");
    EXPECT_EQ(file.characters[4].substr(0, 5), "jklmn");
    EXPECT_EQ(file.characters[22], std::string("Abc") + std::string(77, ' '));
    EXPECT_EQ(file.characters[23].substr(0, 30), "keys: 97 13 27 8 0 72 46      ");
    EXPECT_EQ(file.characters[24].substr(0, 12), "press a key ");
    // Colours: line 13 in colour 15, the key codes in 10, the last row in 14, all on blue.
    EXPECT_EQ(file.attributes[0][0], char(0x1F));
    EXPECT_EQ(file.attributes[23][0], char(0x1A));
    EXPECT_EQ(file.attributes[24][0], char(0x1E));
}

TEST(SmokeOnDosbox, SameScreenKeyCodesFileAndExitCodeAsOnTheEmulatedPc) {
    const std::string shot = testing::TempDir() + "smoke_dosbox.png";
    dosbox::DosboxRun run;
    run.program = SMOKE_COM;
    run.keys = kKeys;
    run.screenshots.push_back({kScreenshotFrame, shot});
    dosbox::DosboxResult dos = dosbox::RunOnDosbox(run);
    EmulatedRun emulated = RunOnEmulatedPc(kKeys);

    EXPECT_EQ(dos.exitCode, kCodesRead);
    EXPECT_EQ(dos.exitCode, emulated.exitCode);
    EXPECT_EQ(dos.standardOutput, "");
    ASSERT_EQ(dos.files.count("SMOKE.REQ"), 1u);
    EXPECT_EQ(dos.files["SMOKE.REQ"], emulated.file);
    SmokeFile file = ParseSmokeFile(dos.files["SMOKE.REQ"]);
    ASSERT_EQ(file.characters.size(), 25u);
    EXPECT_EQ(file.keys, "keys 97 13 27 8 0 72 46");

    dosbox::Image image = dosbox::ReadPng(shot);
    ASSERT_EQ(image.width, 720);
    ASSERT_EQ(image.height, 400);
    EXPECT_EQ(CellsNotShown(image, file, 12, 25), "") << "screenshot " << shot;
}

TEST(SmokeOnDosbox, RefusedCreateStopsWithTheRuntimeErrorReport) {
    // DOSBox refuses the create of a file it may not write only when it runs unprivileged, and
    // then always with error 2.
    dosbox::DosboxRun run;
    run.program = SMOKE_COM;
    run.keys = "\".\"";
    run.files.push_back({"SMOKE.REQ", "old", true});
    run.unprivileged = true;
    dosbox::DosboxResult dos = dosbox::RunOnDosbox(run);
    EXPECT_EQ(dos.exitCode, 2);
    EXPECT_EQ(dos.standardOutput, "Runtime error 002 at 003C:0000.\r\n");
    EXPECT_EQ(dos.files["SMOKE.REQ"], "old");
}

TEST(SmokeOnDosbox, FullDiskCutsTheFileWithoutAReport) {
    // DOSBox 0.74 counts every write as whole even when its host disk is full: the program
    // cannot see the full disk, and the file holds what fitted.
    dosbox::DosboxRun run;
    run.program = SMOKE_COM;
    run.keys = kKeys;
    run.diskBytes = 4096;
    dosbox::DosboxResult dos = dosbox::RunOnDosbox(run);
    const std::string whole = RunOnEmulatedPc(kKeys).file;
    EXPECT_EQ(dos.exitCode, kCodesRead);
    EXPECT_EQ(dos.standardOutput, "");
    EXPECT_EQ(dos.files["SMOKE.REQ"], whole.substr(0, 4096));
}

}  // namespace
