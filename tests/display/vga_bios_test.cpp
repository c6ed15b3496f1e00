// The DAC and retrace through their ports, and the video BIOS calls.
#include <gtest/gtest.h>

#include <vector>

#include "display/console.h"
#include "display/vga.h"
#include "display/video_bios.h"
#include "host/common/session.h"
#include "machine/machine.h"

namespace {

using emulated::PortWrite;
using emulated::Rgb;

// All three values are above 63, the most that a 6-bit DAC component holds.
void SetEntryNine() { SetDacEntry(9, 150, 191, 200); }

TEST(Dac, SetWritesTheIndexToPort3C8AndRedGreenBlueTo3C9) {
    host::Session session;
    session.pc().LogPorts(true);
    ASSERT_EQ(session.Run(SetEntryNine), 0);
    std::vector<PortWrite> expected = {
        {0, 0x3C8, 9}, {0, 0x3C9, 150}, {0, 0x3C9, 191}, {0, 0x3C9, 200}};
    EXPECT_EQ(session.pc().PortLog(), expected);
    // The ports receive the whole bytes, but the DAC keeps the low six bits: 150 - 128 = 22, 191 -
    // 128 = 63, 200 - 192 = 8.
    EXPECT_EQ(session.pc().vga().Dac(9), (Rgb{22, 63, 8}));
    // The next entry still has its default, so exactly one entry was written.
    EXPECT_EQ(session.pc().vga().Dac(10), emulated::VideoBios::DefaultDac(10));
}

PROGRAM_DATA uint8_t readBack[6];

void GetTwoEntries() {
    GetDacEntry(200, readBack[0], readBack[1], readBack[2]);
    GetDacEntry(7, readBack[3], readBack[4], readBack[5]);
}

TEST(Dac, GetWritesTheIndexToPort3C7AndReadsRedGreenBlueFrom3C9) {
    host::Session session;
    session.pc().vga().SetDac(200, Rgb{1, 2, 3});
    session.pc().vga().SetDac(7, Rgb{63, 0, 40});
    session.pc().LogPorts(true);
    ASSERT_EQ(session.Run(GetTwoEntries), 0);
    // The log holds writes only. The reads from 3C9 are proved by the values that come back.
    std::vector<PortWrite> expected = {{0, 0x3C7, 200}, {0, 0x3C7, 7}};
    EXPECT_EQ(session.pc().PortLog(), expected);
    EXPECT_EQ(std::vector<uint8_t>(readBack, readBack + 6),
              (std::vector<uint8_t>{1, 2, 3, 63, 0, 40}));
}

PROGRAM_DATA uint64_t retraceSeenAt;
PROGRAM_DATA uint64_t retraceEndedAt;

// The first loop lets a retrace already under way pass, so that the second one stops at a start
// and not somewhere in the middle. All the loops rely on the emulated clock moving on while the
// status is polled.
void WaitForTheRetrace() {
    while (InVerticalRetrace()) {}
    while (!InVerticalRetrace()) {}
    retraceSeenAt = emulated::Pc::Installed()->Now();
    while (InVerticalRetrace()) {}
    retraceEndedAt = emulated::Pc::Installed()->Now();
}

TEST(Retrace, InVerticalRetraceFollowsStatusBit3) {
    host::Session session;
    ASSERT_EQ(session.Run(WaitForTheRetrace), 0);
    uint64_t start = emulated::VgaAdapter::RetraceStartOfFrame(0);
    EXPECT_EQ(retraceSeenAt, start);
    EXPECT_EQ(retraceEndedAt, start + emulated::VgaAdapter::kRetraceTicks);
}

// Each byte is glyph * 7 + row * 31 + 1, modulo 256: byte 17 is glyph 1, row 1, and gives 39. As 7
// is odd, no two of the 256 glyphs are alike, so a misplaced glyph is noticed.
std::vector<uint8_t> DistinctFont() {
    std::vector<uint8_t> font(4096);
    for (size_t i = 0; i < font.size(); ++i) font[i] = uint8_t(i / 16 * 7 + i % 16 * 31 + 1);
    return font;
}

const std::vector<uint8_t> kUserFont = DistinctFont();
PROGRAM_DATA uint8_t fontAfterUserLoad[4096];

void LoadFonts() {
    LoadUserFont(kUserFont.data());
    const uint8_t* font = emulated::Pc::Installed()->vga().Font();
    // The copy has to be made during the run, because the next call replaces the font before the
    // test could look at it.
    for (int i = 0; i < 4096; ++i) fontAfterUserLoad[i] = font[i];
    LoadRomFont8x16();
}

TEST(VideoBios, LoadUserFontReplacesAll256GlyphsAndTheRomFontComesBack) {
    host::Session session;
    const uint8_t* font = session.pc().vga().Font();
    // A copy of the font at the start, since the pointer is read again after the run to see what
    // is loaded then.
    std::vector<uint8_t> rom(font, font + 4096);
    ASSERT_EQ(session.Run(LoadFonts), 0);
    EXPECT_EQ(std::vector<uint8_t>(fontAfterUserLoad, fontAfterUserLoad + 4096), kUserFont);
    EXPECT_EQ(std::vector<uint8_t>(font, font + 4096), rom);
}

// Changes the cursor's shape, its place and a cell first, so that the mode set has something to
// undo in each.
void HideCursorThenModeSet() {
    SetCursorShape(0x23, 0x04);
    MoveCursor(30, 10);
    PutChar('q');
    SetVideoMode(3);
}

TEST(VideoBios, CursorShapeAndModeSet) {
    host::Session session;
    session.pc().vga().SetDac(4, Rgb{9, 9, 9});
    ASSERT_EQ(session.Run(HideCursorThenModeSet), 0);
    emulated::VgaAdapter& vga = session.pc().vga();
    EXPECT_EQ(session.pc().bios().CursorType(), 0x0607) << "the mode set shapes the cursor again";
    // Cell takes the row first and counts from 0, so (9, 29) is where MoveCursor(30, 10) put the
    // 'q'.
    EXPECT_EQ(vga.Cell(9, 29), ' ');
    EXPECT_EQ(vga.cursorRow, 0);
    EXPECT_EQ(vga.cursorColumn, 0);
    EXPECT_EQ(vga.Dac(4), emulated::VideoBios::DefaultDac(4));
}

void HideCursor() { SetCursorShape(0x23, 0x04); }

TEST(VideoBios, SetCursorShapeGivesStartAndEndLines) {
    host::Session session;
    ASSERT_EQ(session.Run(HideCursor), 0);
    // The start line is in the high byte and the end line in the low one. Bit 5 of the start, set
    // in 0x23, is what hides the cursor.
    EXPECT_EQ(session.pc().bios().CursorType(), 0x2304);
    EXPECT_FALSE(session.pc().vga().CursorVisible());
}

}  // namespace
