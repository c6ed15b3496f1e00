// The info screen program on the emulated PC: the screen it draws, the slogan's shades and their
// timing, the key that ends the cycle (and stays in the buffer), the end and Ctrl+Break.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/session.h"
#include "infoscreen/assets/assets.h"
#include "machine/machine.h"
#include "tests/support.h"

namespace {

using emulated::kTicksPerSecond;

const uint64_t kTicksPerMillisecond = kTicksPerSecond / 1000;
const uint64_t kShadeTicks = 400 * kTicksPerMillisecond;
const uint64_t kCycleTicks = 6 * kShadeTicks;
const std::string kSlogan = "MONEY TALKS ...   but all mine ever says is GOODBYE!";
const std::vector<uint8_t> kShades = {15, 7, 8, 0, 8, 7};

// A start that differs from the defaults everywhere the program must not depend on it: the cell
// under the cursor blinks yellow on blue, the cursor stands low on the screen as a block.
const uint8_t kStartAttribute = 0x9E;
const uint8_t kStartingColours = 0x1E;

void PrepareStart(host::Session& session) {
    uint8_t* text = session.pc().vga().TextMemory();
    for (int i = 0; i < 4000; i += 2) {
        text[i] = ' ';
        text[i + 1] = kStartAttribute;
    }
    session.pc().bios().SetCursorPosition(22, 9);
    session.pc().bios().SetCursorShape(0, 15);
}

void Write(std::vector<uint8_t>& screen, int column, int row, const std::string& s,
           uint8_t attribute) {
    for (size_t i = 0; i < s.size(); ++i) {
        size_t offset = 160 * (row - 1) + 2 * (column - 1 + i);
        screen[offset] = uint8_t(s[i]);
        screen[offset + 1] = attribute;
    }
}

// The screen once the facts are written and the slogan shows its first shade.
std::vector<uint8_t> ExpectedScreen() {
    std::vector<uint8_t> screen(infoCells, infoCells + sizeof infoCells);
    for (int i = 0; i < 6 * 80; ++i) {
        screen.push_back(' ');
        screen.push_back(kStartingColours);
    }
    for (int row : {8, 10, 13}) Write(screen, 77, row, "|", 0x08);
    Write(screen, 33, 8, "DLV!1296.ZIP processed by volmarix v2.2o", 0x08);
    Write(screen, 51, 10, "563563", 0x07);
    Write(screen, 45, 11, "27-12-96", 0x07);
    Write(screen, 39, 12, "16:55:25", 0x07);
    Write(screen, 42, 13, "ZIP", 0x07);
    Write(screen, 15, 17, kSlogan, 0x0F);
    return screen;
}

// Describes the first differing cell, for a readable failure.
std::string FirstDifference(const std::vector<uint8_t>& actual,
                            const std::vector<uint8_t>& expected) {
    for (size_t i = 0; i < expected.size(); i += 2) {
        if (actual[i] != expected[i] || actual[i + 1] != expected[i + 1]) {
            return "column " + std::to_string(i / 2 % 80 + 1) + ", row " +
                   std::to_string(i / 160 + 1) + ": " + std::to_string(actual[i]) + "/" +
                   std::to_string(actual[i + 1]) + ", expected " + std::to_string(expected[i]) +
                   "/" + std::to_string(expected[i + 1]);
        }
    }
    return "";
}

// The slogan's first character and its attribute, as a probe sees them.
struct SloganCell {
    uint64_t tick;
    uint8_t character;
    uint8_t attribute;
};

void RecordSloganEveryMillisecond(host::Session& session, uint64_t until,
                                  std::vector<SloganCell>& record) {
    for (uint64_t tick = kTicksPerMillisecond / 2; tick < until; tick += kTicksPerMillisecond) {
        session.pc().At(tick, [&session, &record, tick] {
            const emulated::VgaAdapter& vga = session.pc().vga();
            record.push_back({tick, vga.Cell(16, 14), vga.CellAttribute(16, 14)});
        });
    }
}

TEST(InfoScreen, DrawsTheImageTheFrameAndTheFacts) {
    host::Session session;
    PrepareStart(session);
    session.SetKeys("\"x\"");
    std::vector<uint8_t> screen;
    uint8_t cursorStart = 0;
    session.AtFrame(1, [&] {
        screen = support::ScreenImage(session.pc());
        cursorStart = uint8_t(session.pc().bios().CursorType() >> 8);
    });
    EXPECT_EQ(session.Run(ProgramEntry), 0);
    ASSERT_EQ(screen.size(), 4000u);
    EXPECT_EQ(FirstDifference(screen, ExpectedScreen()), "");
    // Hidden for the slogan cycle by the start-line byte alone.
    EXPECT_EQ(cursorStart, 0x20);
}

TEST(InfoScreen, ShadesTheSloganInTurnForFourHundredMillisecondsEach) {
    host::Session session;
    session.SetKeys("@240 \"x\"");  // during the second cycle
    std::vector<SloganCell> record;
    RecordSloganEveryMillisecond(session, 2 * kCycleTicks, record);
    EXPECT_EQ(session.Run(ProgramEntry), 0);
    ASSERT_EQ(record.size(), 4800u);
    for (const SloganCell& cell : record) {
        uint64_t shade = cell.tick / kShadeTicks % 6;
        ASSERT_EQ(cell.character, 'M') << cell.tick;
        ASSERT_EQ(cell.attribute, kShades[shade])
            << "at " << cell.tick / kTicksPerMillisecond << " ms";
    }
}

TEST(InfoScreen, KeyDuringACycleEndsItAfterItsSixthShade) {
    // Keys early, in the middle and late in the second cycle (2.4 s to 4.8 s).
    for (const char* keys : {"@172 \"x\"", "@250 Enter", "@335 \"q\""}) {
        SCOPED_TRACE(keys);
        host::Session session;
        session.SetKeys(keys);
        uint8_t lastShade = 0xFF;
        session.pc().At(2 * kCycleTicks - kTicksPerMillisecond,
                        [&] { lastShade = session.pc().vga().CellAttribute(16, 14); });
        EXPECT_EQ(session.Run(ProgramEntry), 0);
        EXPECT_EQ(session.pc().Now(), 2 * kCycleTicks);
        EXPECT_EQ(lastShade, 7);
    }
}

TEST(InfoScreen, KeyWaitingAtStartStillGivesOneWholeCycle) {
    host::Session session;
    session.pc().keyboard().buffer().Push(0x2D78);
    std::vector<SloganCell> record;
    RecordSloganEveryMillisecond(session, kCycleTicks, record);
    EXPECT_EQ(session.Run(ProgramEntry), 0);
    EXPECT_EQ(session.pc().Now(), kCycleTicks);
    ASSERT_EQ(record.size(), 2400u);
    EXPECT_EQ(record.back().attribute, 7);
}

TEST(InfoScreen, KeyThatEndsTheProgramStaysInTheBuffer) {
    struct Case {
        const char* key;
        uint16_t code;
    };
    for (const Case& c : {Case{"\"x\"", 0x2D78}, Case{"F1", 0x3B00}, Case{"Up", 0x4800}}) {
        SCOPED_TRACE(c.key);
        host::Session session;
        session.SetKeys(std::string("@100 ") + c.key);
        EXPECT_EQ(session.Run(ProgramEntry), 0);
        EXPECT_EQ(session.pc().keyboard().buffer().Count(), 1u);
        EXPECT_EQ(session.pc().keyboard().buffer().Peek(), c.code);
    }
}

TEST(InfoScreen, EndsOnABlankScreenWithTheNormalCursor) {
    host::Session session;
    PrepareStart(session);
    session.SetKeys("\"x\"");
    EXPECT_EQ(session.Run(ProgramEntry), 0);
    std::vector<uint8_t> blank;
    for (int i = 0; i < 2000; ++i) {
        blank.push_back(' ');
        blank.push_back(0x07);
    }
    EXPECT_EQ(FirstDifference(support::ScreenImage(session.pc()), blank), "");
    const emulated::VgaAdapter& vga = session.pc().vga();
    EXPECT_EQ(vga.cursorRow, 0);
    EXPECT_EQ(vga.cursorColumn, 0);
    EXPECT_EQ(session.pc().bios().CursorType(), 0x0607);
    EXPECT_EQ(session.pc().InterruptsTaken(), false);
}

TEST(InfoScreen, CtrlBreakStopsAtTheNextSloganWriteAndLeavesTheScreen) {
    host::Session session;
    PrepareStart(session);
    session.SetKeys("@100 CtrlBreak");  // 1.43 s: the fourth shade, black
    std::vector<uint8_t> before;
    session.AtFrame(99, [&] { before = support::ScreenImage(session.pc()); });
    EXPECT_EQ(session.Run(ProgramEntry), 255);
    // The fifth shade's write is where the break is acted on.
    EXPECT_EQ(session.pc().Now(), 4 * kShadeTicks);
    std::vector<uint8_t> expected = before;
    Write(expected, 15, 17, "^C", 0x08);
    EXPECT_EQ(FirstDifference(support::ScreenImage(session.pc()), expected), "");
    const emulated::VgaAdapter& vga = session.pc().vga();
    EXPECT_EQ(session.pc().bios().CursorType() >> 8, 0x20);
    EXPECT_EQ(vga.cursorRow, 17);
    EXPECT_EQ(vga.cursorColumn, 0);
    EXPECT_EQ(session.pc().keyboard().buffer().Count(), 0u);
}

}  // namespace
