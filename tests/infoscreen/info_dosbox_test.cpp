// INFOSCRN.COM on DOSBox against the emulated PC: the same screen, and exit code 0 after a key.
#include <gtest/gtest.h>

#include <stdint.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/common/session.h"
#include "host/common/snapshot.h"
#include "machine/machine.h"
#include "tests/dos/dosbox_driver.h"
#include "tests/dos/screen_cells.h"

namespace {

// The key comes in the second slogan cycle; the screenshot is taken in the middle of the fourth
// shade of the first.
const char kKeys[] = "@200 \"x\"";
const uint64_t kScreenshotFrame = 98;
// Frames in the middle of the first four shades (white, light grey, dark grey, black): the
// other two repeat dark and light grey.
const uint64_t kShadeFrames[] = {14, 42, 70, 98};

// The 16 text colours of the default palette in 8 bits; DOSBox's 5-6-5 surface comes out up to
// 8 below them.
const int kTextColours[16][3] = {
    {0, 0, 0},     {0, 0, 170},     {0, 170, 0},    {0, 170, 170},   {170, 0, 0},   {170, 0, 170},
    {170, 85, 0},  {170, 170, 170}, {85, 85, 85},   {85, 85, 255},   {85, 255, 85}, {85, 255, 255},
    {255, 85, 85}, {255, 85, 255},  {255, 255, 85}, {255, 255, 255},
};
const int kOtherColour = 16;

int ColourOf(const dosbox::Image& image, int x, int y) {
    const uint8_t* p = &image.rgb[(size_t(y) * image.width + x) * 3];
    for (int c = 0; c < 16; ++c) {
        if (abs(p[0] - kTextColours[c][0]) <= 12 && abs(p[1] - kTextColours[c][1]) <= 12 &&
            abs(p[2] - kTextColours[c][2]) <= 12) {
            return c;
        }
    }
    return kOtherColour;
}

// DOSBox draws with its own ROM font, the emulated PC with ours: the same character differs by
// up to 10 dots in a quarter of its cell (the serifs of "T"). So two pictures show the same cell
// when the cell holds the same colours (each seen on at least 3 dots) and each quarter of it
// (4 or 5 dots by 8 lines) has as many dots of each colour, give or take kDotTolerance. A wrong
// colour changes the colours held; a half block upside down, a blank for a block or a light
// shade for a dark one moves 16 dots or more in a quarter.
const int kDotTolerance = 12;

bool SameCell(const dosbox::Image& a, const dosbox::Image& b, int column, int row) {
    std::vector<int> wholeA(17, 0), wholeB(17, 0);
    for (int quarter = 0; quarter < 4; ++quarter) {
        std::vector<int> countA(17, 0), countB(17, 0);
        int top = row * 16 + quarter / 2 * 8;
        int left = column * 9 + (quarter % 2 ? 4 : 0);
        int right = column * 9 + (quarter % 2 ? 9 : 4);
        for (int y = top; y < top + 8; ++y) {
            for (int x = left; x < right; ++x) {
                ++countA[ColourOf(a, x, y)];
                ++countB[ColourOf(b, x, y)];
            }
        }
        int moved = 0;
        for (int c = 0; c < 17; ++c) {
            moved += abs(countA[c] - countB[c]);
            wholeA[c] += countA[c];
            wholeB[c] += countB[c];
        }
        if (moved / 2 > kDotTolerance) return false;
    }
    for (int c = 0; c < 17; ++c) {
        if ((wholeA[c] >= 3) != (wholeB[c] >= 3)) return false;
    }
    return true;
}

// "column 3 row 5, ..." for the cells that differ; "" when none does.
// A file name of this test process's own in the temporary folder.
std::string TempPath(const std::string& name) {
    return testing::TempDir() + "infoscreen-" + std::to_string(getpid()) + "-" + name;
}

std::string CellsThatDiffer(const dosbox::Image& a, const dosbox::Image& b) {
    std::string cells;
    for (int row = 0; row < 25; ++row) {
        for (int column = 0; column < 80; ++column) {
            if (SameCell(a, b, column, row)) continue;
            if (!cells.empty()) cells += ", ";
            cells += "column " + std::to_string(column + 1) + " row " + std::to_string(row + 1);
        }
    }
    return cells;
}

TEST(InfoScreenOnDosbox, ShowsTheEmulatedPcsScreenAndEndsAfterAKey) {
    host::Session session;
    session.SetKeys(kKeys);
    for (uint64_t frame : kShadeFrames) {
        session.AtFrame(frame, [&session, frame] {
            host::WriteSnapshot(TempPath("pc-" + std::to_string(frame) + ".png"),
                                session.pc().vga(), frame);
        });
    }
    ASSERT_EQ(session.Run(ProgramEntry), 0);

    dosbox::DosboxRun run;
    run.program = INFOSCRN_COM;
    run.keys = kKeys;
    const std::string shot = TempPath("dosbox.png");
    run.screenshots.push_back({kScreenshotFrame, shot});
    dosbox::DosboxResult result = dosbox::RunOnDosbox(run);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.standardOutput, "");

    // DOSBox's clock is not the emulated PC's: the slogan may show a neighbouring shade.
    dosbox::Image image = dosbox::ReadPng(shot);
    ASSERT_EQ(image.width, 720);
    ASSERT_EQ(image.height, 400);
    std::string best;
    size_t fewest = SIZE_MAX;
    for (uint64_t frame : kShadeFrames) {
        dosbox::Image pc = dosbox::ReadPng(TempPath("pc-" + std::to_string(frame) + ".png"));
        std::string cells = CellsThatDiffer(pc, image);
        size_t count = cells.empty() ? 0 : std::count(cells.begin(), cells.end(), ',') + 1;
        if (count < fewest) {
            fewest = count;
            best = "against frame " + std::to_string(frame) + ": " + cells;
        }
    }
    EXPECT_EQ(fewest, 0u) << best << " (screenshot " << shot << ")";
}

// The comparison itself: a picture is the same as itself, and not the same as the screen with
// the slogan in another shade or the logo's half blocks turned over.
TEST(InfoScreenOnDosbox, CellComparisonSeesColoursAndShapes) {
    host::Session session;
    session.SetKeys(kKeys);
    const std::string white = TempPath("white.png"), grey = TempPath("grey.png");
    const std::string flipped = TempPath("flipped.png");
    session.AtFrame(14, [&] {
        host::WriteSnapshot(white, session.pc().vga(), 14);
        uint8_t* text = session.pc().vga().TextMemory();
        std::vector<uint8_t> kept(text, text + 4000);
        for (int i = 0; i < 4000; i += 2) {
            if (text[i] == 0xDF) text[i] = 0xDC;
        }
        host::WriteSnapshot(flipped, session.pc().vga(), 14);
        std::copy(kept.begin(), kept.end(), text);
    });
    session.AtFrame(42, [&] { host::WriteSnapshot(grey, session.pc().vga(), 42); });
    ASSERT_EQ(session.Run(ProgramEntry), 0);
    dosbox::Image a = dosbox::ReadPng(white);
    EXPECT_EQ(CellsThatDiffer(a, a), "");
    // The slogan from column 15 of row 17 in light grey, not white: every character but blanks.
    const std::string text = "MONEY TALKS ...   but all mine ever says is GOODBYE!";
    std::string slogan = CellsThatDiffer(a, dosbox::ReadPng(grey));
    EXPECT_EQ(slogan.substr(0, 36), "column 15 row 17, column 16 row 17, ");
    EXPECT_EQ(std::count(slogan.begin(), slogan.end(), ',') + 1,
              text.size() - std::count(text.begin(), text.end(), ' '));
    std::string turned = CellsThatDiffer(a, dosbox::ReadPng(flipped));
    EXPECT_FALSE(turned.empty());
    EXPECT_EQ(turned.find("row 17"), std::string::npos);
}

}  // namespace
