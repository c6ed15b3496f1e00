// REQUESTR.COM on DOSBox and the requester on the emulated PC, given the same key script: the
// same request file byte for byte, the same exit code, the same screens at the same moments.
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "host/common/session.h"
#include "machine/machine.h"
#include "requester/assets/assets.h"
#include "tests/dos/dosbox_driver.h"
#include "tests/dos/screen_cells.h"
#include "tests/support.h"

namespace {

// Each screenshot on DOSBox waits for its screen, which DOSBox, starting the program later and
// fading a little slower, shows some frames after the emulated PC; the keys after it move on by
// as long. On the emulated PC, once the start-up has measured the clocks (to frame 11), the
// intro is in by frame 140 and the form, after the intro's key at 166, by 300; each key comes 20
// frames after the screenshot before it.
const uint64_t kIntroFrame = 146;
const uint64_t kFormFrame = 306;
const char kEscKeys[] = "@166 Space @326 Esc";
// The form's fields in two sessions that run at once: the text fields, then the option lists and
// the lines, which Enter reaches through the empty text fields. The intro's key is typed ahead,
// while the intro fades in; the form, read from frame 274, is shot at 276 and typed from 281.
const uint64_t kTypedFormFrame = 276;
struct FormKeys {
    const char* name;
    const char* keys;
};
// Named by its name in the test's messages.
const FormKeys kFormSessions[] = {
    {"TextFields",
     "@100 Up @281 \"Abc\" Enter \"Board One\" Enter \"5551234\" Enter \"5559876\" Enter "
     "\"Real Name\" Enter Esc"},
    {"OptionListsAndLines",
     "@100 Up @281 Enter Enter Enter Enter Enter Space Down Down Space Enter Down Down Space Enter "
     "\"xtra\" Enter \"Artist\" Enter \"line one\" Enter \"line two\" Esc"},
};

struct EmulatedRun {
    int exitCode;
    std::string file;
    std::string output;
    uint64_t endFrame;
};

EmulatedRun RunOnEmulatedPc(const std::string& keys, bool readOnlyRequest = false) {
    host::Session session;
    if (readOnlyRequest) {
        std::string path = session.Directory() + "/DALVEK.REQ";
        FILE* f = fopen(path.c_str(), "wb");
        fputs("old", f);
        fclose(f);
        chmod(path.c_str(), 0444);
    }
    session.SetKeys(keys);
    EmulatedRun run;
    run.exitCode = session.Run(ProgramEntry);
    run.file = session.ReadFile("DALVEK.REQ");
    run.output = session.Output();
    run.endFrame = session.Frame();
    return run;
}

std::string ReadWhole(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

std::string ScreenPath(const std::string& name) {
    std::filesystem::create_directories(SCREENS_DIR);
    return std::string(SCREENS_DIR) + "/" + name + ".png";
}

// The cells that may differ between the two machines at one moment: those drawn in colour 4,
// which the pulse drives at a phase of its own on each, and the cursor's, which blinks.
bool MayDiffer(const uint8_t* image, int column, int row, int cursorColumn, int cursorRow) {
    if (column == cursorColumn && row == cursorRow) return true;
    return image && (image[160 * (row - 1) + 2 * (column - 1) + 1] & 0x0F) == 4;
}

std::vector<dosbox::CellDifference> Unexpected(const std::vector<dosbox::CellDifference>& cells,
                                               const uint8_t* image, int cursorColumn,
                                               int cursorRow, int lastPulsedRow = 0) {
    std::vector<dosbox::CellDifference> left;
    for (const dosbox::CellDifference& c : cells) {
        if (MayDiffer(image, c.column, c.row, cursorColumn, cursorRow)) continue;
        if (c.row == lastPulsedRow) continue;
        left.push_back(c);
    }
    return left;
}

// DOSBox draws through a 5-6-5 surface: its components come out up to 7 below ours.
const int kTolerance = 8;

struct Colour {
    int r, g, b;
};

bool Near(const Colour& a, const Colour& b) {
    return abs(a.r - b.r) <= kTolerance && abs(a.g - b.g) <= kTolerance &&
           abs(a.b - b.b) <= kTolerance;
}

// The distinct colours of one cell's 9x16 dots.
std::vector<Colour> CellColours(const dosbox::Image& image, int column, int row) {
    std::vector<Colour> colours;
    for (int y = (row - 1) * 16; y < row * 16; ++y) {
        for (int x = (column - 1) * 9; x < column * 9; ++x) {
            const uint8_t* p = &image.rgb[(size_t(y) * image.width + x) * 3];
            Colour c{p[0], p[1], p[2]};
            bool known = false;
            for (const Colour& k : colours) known = known || Near(k, c);
            if (!known) colours.push_back(c);
        }
    }
    return colours;
}

bool SameColours(const std::vector<Colour>& a, const std::vector<Colour>& b) {
    auto covered = [](const std::vector<Colour>& from, const std::vector<Colour>& by) {
        for (const Colour& c : from) {
            bool found = false;
            for (const Colour& d : by) found = found || Near(c, d);
            if (!found) return false;
        }
        return true;
    };
    return covered(a, b) && covered(b, a);
}

// The closing screen is shown in the ROM font, and the emulated PC's ROM font is a drawing of its
// own: there the cells are compared by their colours, ink and paper, not by their dots.
std::string CellsOfOtherColours(const std::string& pngA, const std::string& pngB, int cursorColumn,
                                int cursorRow) {
    dosbox::Image a = dosbox::ReadPng(pngA), b = dosbox::ReadPng(pngB);
    std::string cells;
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) {
            if (column == cursorColumn && row == cursorRow) continue;
            if (!SameColours(CellColours(a, column, row), CellColours(b, column, row))) {
                cells += " column " + std::to_string(column) + " row " + std::to_string(row);
            }
        }
    }
    return cells.empty() ? "none" : cells;
}

// A screen that DOSBox is shot at, as the headless runner's snapshot of the same moment shows it.
struct Screen {
    std::string name;      // of the pictures: dosbox-NAME.png, headless-NAME.png
    const uint8_t* cells;  // the cell image on it; nullptr for the closing screen in the ROM font
    int cursorColumn, cursorRow;
};

// The cells in which DOSBox's picture of the screen differs from the snapshot: "none", or where.
std::string Differences(const Screen& screen) {
    const std::string dos = ScreenPath("dosbox-" + screen.name);
    const std::string headless = ScreenPath("headless-" + screen.name);
    if (!screen.cells) {
        return CellsOfOtherColours(dos, headless, screen.cursorColumn, screen.cursorRow);
    }
    return dosbox::DescribeCells(Unexpected(dosbox::CompareCells(dos, headless, kTolerance),
                                            screen.cells, screen.cursorColumn, screen.cursorRow));
}

// A screenshot of the screen at a frame, taken again until DOSBox shows it.
dosbox::Screenshot ShotOf(const Screen& screen, uint64_t frame) {
    return {frame, ScreenPath("dosbox-" + screen.name),
            [screen](const std::string&) { return Differences(screen) == "none"; }};
}

// The headless runner in a drive of its own, screens/headless-drive-NAME: its snapshots, each
// "FRAME:NAME" or "end:NAME" as headless-NAME.png, and the request file it leaves there.
void RunHeadless(const std::string& name, const std::string& keys,
                 const std::vector<std::string>& moments, std::string* requestFile) {
    const std::string drive = std::string(SCREENS_DIR) + "/headless-drive-" + name;
    std::filesystem::remove_all(drive);
    std::filesystem::create_directories(drive);
    std::string command =
        std::string(REQUESTER_HEADLESS) + " --key-script '" + keys + "' --drive " + drive;
    for (const std::string& moment : moments) {
        size_t colon = moment.find(':');
        command += " --snapshot " + moment.substr(0, colon + 1) +
                   ScreenPath("headless-" + moment.substr(colon + 1));
    }
    ASSERT_EQ(system((command + " >/dev/null").c_str()), 0) << command;
    *requestFile = ReadWhole(drive + "/DALVEK.REQ");
}

// Esc in the first field, with the intro, the empty form and the closing screen shot on the way.
// The form's cursor waits in the handle field; the closing screen's on row 13.
TEST(RequesterOnDosbox, SameScreensFileAndExitCodeAfterEscInTheFirstField) {
    EmulatedRun emulated = RunOnEmulatedPc(kEscKeys);
    ASSERT_EQ(emulated.exitCode, 0);
    const Screen intro{"intro", introScreen, 0, 0};
    const Screen form{"form", formScreen, 11, 14};
    const Screen closing{"closing", nullptr, 1, 13};
    std::string headlessFile;
    RunHeadless("esc", kEscKeys,
                {std::to_string(kIntroFrame) + ":intro", std::to_string(kFormFrame) + ":form",
                 "end:closing"},
                &headlessFile);

    // The closing screen is shot from 5 frames after the end, while the batch file waits for the
    // key that comes 20 frames after the shot.
    const uint64_t closingFrame = emulated.endFrame + 5;
    dosbox::DosboxRun run;
    run.program = REQUESTR_COM;
    run.keys = std::string(kEscKeys) + " @" + std::to_string(closingFrame + 20) + " Space";
    run.holdAfterProgram = true;
    run.screenshots = {ShotOf(intro, kIntroFrame), ShotOf(form, kFormFrame),
                       ShotOf(closing, closingFrame)};
    dosbox::DosboxResult dos = dosbox::RunOnDosbox(run);

    EXPECT_EQ(dos.exitCode, emulated.exitCode);
    EXPECT_EQ(dos.standardOutput, "");
    ASSERT_EQ(dos.files.count("DALVEK.REQ"), 1u);
    EXPECT_EQ(dos.files["DALVEK.REQ"], emulated.file);
    EXPECT_EQ(headlessFile, dos.files["DALVEK.REQ"]);
    for (const Screen& screen : {intro, form, closing}) {
        EXPECT_EQ(Differences(screen), "none") << ScreenPath("dosbox-" + screen.name);
    }
}

TABLE_TEST(FormOnDosbox, FormKeys);

TEST_P(FormOnDosbox, GivesTheSameFileAndExitCodeAsOnTheEmulatedPc) {
    EmulatedRun emulated = RunOnEmulatedPc(GetParam().keys);
    ASSERT_EQ(emulated.exitCode, 0);
    const Screen form{std::string("form-") + GetParam().name, formScreen, 11, 14};
    std::string headlessFile;
    RunHeadless(GetParam().name, GetParam().keys,
                {std::to_string(kTypedFormFrame) + ":" + form.name}, &headlessFile);

    dosbox::DosboxRun run;
    run.program = REQUESTR_COM;
    run.keys = GetParam().keys;
    run.screenshots = {ShotOf(form, kTypedFormFrame)};
    dosbox::DosboxResult dos = dosbox::RunOnDosbox(run);
    EXPECT_EQ(Differences(form), "none") << ScreenPath("dosbox-" + form.name);
    EXPECT_EQ(dos.exitCode, emulated.exitCode);
    EXPECT_EQ(dos.standardOutput, "");
    ASSERT_EQ(dos.files.count("DALVEK.REQ"), 1u);
    EXPECT_EQ(dos.files["DALVEK.REQ"], emulated.file);
    EXPECT_EQ(headlessFile, dos.files["DALVEK.REQ"]);
}

INSTANTIATE_TEST_SUITE_P(Sessions, FormOnDosbox, testing::ValuesIn(kFormSessions),
                         [](const testing::TestParamInfo<FormKeys>& info) {
                             return std::string(info.param.name);
                         });

// A read-only DALVEK.REQ refuses the create: the run time's report and the error number as exit
// code, the old file kept. DOS gives error 5; DOSBox, run unprivileged, always gives 2.
TEST(RequesterOnDosbox, RefusedCreateStopsWithTheReportOnBothMachines) {
    // Esc typed ahead while the form fades in; the program ends once the form reads it.
    const char kRefusedKeys[] = "@100 Space @250 Esc";
    EmulatedRun emulated = RunOnEmulatedPc(kRefusedKeys, true);
    EXPECT_EQ(emulated.exitCode, 5);
    EXPECT_EQ(emulated.output, "Runtime error 005 at 003C:0000.\r\n");
    EXPECT_EQ(emulated.file, "old");

    dosbox::DosboxRun run;
    run.program = REQUESTR_COM;
    // The batch file's wait after the program keeps its exit code.
    run.keys = std::string(kRefusedKeys) + " @330 Space";
    run.holdAfterProgram = true;
    run.files.push_back({"DALVEK.REQ", "old", true});
    run.unprivileged = true;
    dosbox::DosboxResult dos = dosbox::RunOnDosbox(run);
    EXPECT_EQ(dos.exitCode, 2);
    EXPECT_EQ(dos.standardOutput, "Runtime error 002 at 003C:0000.\r\n");
    EXPECT_EQ(dos.files["DALVEK.REQ"], "old");
}

}  // namespace
