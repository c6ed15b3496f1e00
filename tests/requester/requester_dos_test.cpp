// REQUESTR.COM on DOSBox and the requester on the emulated PC, given the same key script: the
// same request file byte for byte, the same exit code, the same screens at the same moments.
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/session.h"
#include "machine/machine.h"
#include "requester/assets/assets.h"
#include "tests/dos/dosbox_driver.h"
#include "tests/dos/screen_cells.h"

namespace {

// On the emulated PC the intro is in by frame 129; DOSBox starts the program up to 20 frames
// later and runs its fades about 1% slower, so each screenshot comes 25 frames or more after its
// screen is in on DOSBox, and 20 frames before the next key. The intro waits for its key at 200,
// the form is in by frame 334 (on DOSBox 355) and its first key comes at 395.
const uint64_t kIntroFrame = 175;
const uint64_t kFormFrame = 375;
const char kEscKeys[] = "@200 Space @395 Esc";
// The form's fields in two sessions that run at once: the text fields, then the option lists and
// the lines, which Enter reaches through the empty text fields. Their keys are typed ahead: the
// intro's while it fades in, the form's from frame 250, while the form fades in (it reads from
// frame 263, on DOSBox 285), so that the keyboard buffer of 15 keys holds 9 or fewer of them.
struct FormKeys {
    const char* name;
    const char* keys;
};
const FormKeys kFormSessions[] = {
    {"TextFields",
     "@100 Up @250 \"Abc\" Enter \"Board One\" Enter \"5551234\" Enter \"5559876\" Enter "
     "\"Real Name\" Enter Esc"},
    {"OptionListsAndLines",
     "@100 Up @250 Enter Enter Enter Enter Enter Space Down Down Space Enter Down Down Space Enter "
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

// Esc in the first field, with the intro, the empty form and the closing screen shot on the way.
TEST(RequesterOnDosbox, SameScreensFileAndExitCodeAfterEscInTheFirstField) {
    EmulatedRun emulated = RunOnEmulatedPc(kEscKeys);
    ASSERT_EQ(emulated.exitCode, 0);
    // The closing screen is shot 45 frames after the end, while the batch file waits for the key
    // that comes 20 frames later.
    const uint64_t closingFrame = emulated.endFrame + 45;
    const std::string keys =
        std::string(kEscKeys) + " @" + std::to_string(closingFrame + 20) + " Space";

    const std::string names[3] = {"intro", "form", "closing"};
    dosbox::DosboxRun run;
    run.program = REQUESTR_COM;
    run.keys = keys;
    run.holdAfterProgram = true;
    run.screenshots = {{kIntroFrame, ScreenPath("dosbox-intro")},
                       {kFormFrame, ScreenPath("dosbox-form")},
                       {closingFrame, ScreenPath("dosbox-closing")}};
    dosbox::DosboxResult dos = dosbox::RunOnDosbox(run);

    EXPECT_EQ(dos.exitCode, emulated.exitCode);
    EXPECT_EQ(dos.standardOutput, "");
    ASSERT_EQ(dos.files.count("DALVEK.REQ"), 1u);
    EXPECT_EQ(dos.files["DALVEK.REQ"], emulated.file);

    // The headless runner's snapshots of the same moments, and the request file it leaves in
    // its drive's directory.
    const std::string drive = std::string(SCREENS_DIR) + "/headless-drive";
    std::filesystem::remove_all(drive);
    std::filesystem::create_directories(drive);
    std::string command = std::string(REQUESTER_HEADLESS) + " --key-script '" + kEscKeys +
                          "' --drive " + drive + " --snapshot " + std::to_string(kIntroFrame) +
                          ":" + ScreenPath("headless-intro") + " --snapshot " +
                          std::to_string(kFormFrame) + ":" + ScreenPath("headless-form") +
                          " --snapshot end:" + ScreenPath("headless-closing") + " >/dev/null";
    ASSERT_EQ(system(command.c_str()), 0) << command;
    EXPECT_EQ(ReadWhole(drive + "/DALVEK.REQ"), dos.files["DALVEK.REQ"]);

    const uint8_t* images[2] = {introScreen, formScreen};
    // The form's cursor waits in the handle field; the closing screen's on row 13.
    const int cursor[3][2] = {{0, 0}, {11, 14}, {1, 13}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(names[i]);
        std::vector<dosbox::CellDifference> cells = dosbox::CompareCells(
            ScreenPath("dosbox-" + names[i]), ScreenPath("headless-" + names[i]), kTolerance);
        EXPECT_EQ(dosbox::DescribeCells(Unexpected(cells, images[i], cursor[i][0], cursor[i][1])),
                  "none")
            << ScreenPath("dosbox-" + names[i]);
    }
    EXPECT_EQ(CellsOfOtherColours(ScreenPath("dosbox-closing"), ScreenPath("headless-closing"),
                                  cursor[2][0], cursor[2][1]),
              "none");
}

class FormOnDosbox : public testing::TestWithParam<FormKeys> {};

TEST_P(FormOnDosbox, GivesTheSameFileAndExitCodeAsOnTheEmulatedPc) {
    EmulatedRun emulated = RunOnEmulatedPc(GetParam().keys);
    ASSERT_EQ(emulated.exitCode, 0);
    dosbox::DosboxRun run;
    run.program = REQUESTR_COM;
    run.keys = GetParam().keys;
    dosbox::DosboxResult dos = dosbox::RunOnDosbox(run);
    EXPECT_EQ(dos.exitCode, emulated.exitCode);
    EXPECT_EQ(dos.standardOutput, "");
    ASSERT_EQ(dos.files.count("DALVEK.REQ"), 1u);
    EXPECT_EQ(dos.files["DALVEK.REQ"], emulated.file);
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
