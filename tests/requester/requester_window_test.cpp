// The requester in a real SDL2 window on Xvfb: screenshots of the window equal the headless
// runner's snapshots of the same frames dot for dot; keys typed with xdotool give the request
// file that the same key script gives on the emulated PC, byte for byte; Ctrl+Break, a refused
// request file and closing the window end it as they end the terminal program.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <string>

#include "host/session.h"
#include "host/snapshot.h"
#include "machine/machine.h"
#include "tests/dos/screen_cells.h"
#include "tests/dos/x_display.h"
#include "tests/host/window_driver.h"

namespace {

namespace fs = std::filesystem;

// The intro waits for its key from frame 129; after its key at 140 the form is in by frame 271.
// The form's fields in two sessions that run at once, typed from frame 150 on, while the form
// fades in: the keys wait for the program. First the text fields, then the option lists and the
// lines, which Enter reaches through the empty text fields.
const char kTextFieldKeys[] =
    "@140 Space @150 \"Abc\" Enter \"Board #1\" Enter \"5551234\" Enter Enter \"Real Name\" "
    "Enter Esc";
const char kOptionAndLineKeys[] =
    "@140 Space @150 Enter Enter Enter Enter Enter Space Down Space Enter Down Down Space Enter "
    "\"x!\" Enter \"Art\" Enter \"(first) line\" #130 Esc";

std::string ScreenPath(const std::string& name) {
    fs::create_directories(SCREENS_DIR);
    return std::string(SCREENS_DIR) + "/" + name + ".png";
}

struct Emulated {
    int exitCode;
    std::string output;
    std::string request;  // empty when none was written
};

// The requester on the emulated PC, as the headless runner runs it; with endSnapshot, its
// snapshot of the screen at the end, as the runner's "--snapshot end:" writes it.
Emulated OnTheEmulatedPc(const std::string& keys, const std::string& endSnapshot = "") {
    host::Session session;
    session.SetKeys(keys);
    Emulated run;
    run.exitCode = session.Run(ProgramEntry);
    if (!endSnapshot.empty()) host::WriteSnapshot(endSnapshot, session.pc().vga(), session.Frame());
    run.output = session.Output();
    if (fs::exists(session.Directory() + "/DALVEK.REQ"))
        run.request = session.ReadFile("DALVEK.REQ");
    return run;
}

window::WindowRun Typed(const std::string& keys) {
    window::WindowRun run;
    run.program = REQUESTER_WINDOW;
    run.keys = keys;
    return run;
}

// The intro in the middle of its pulse, the form with text typed and the cursor in the shown
// half of its blink, and the closing screen: each shot of the window against the headless
// runner's snapshot of its frame.
TEST(RequesterWindow, ScreenshotsEqualTheHeadlessSnapshotsDotForDot) {
    const std::string keys = "@300 Space @500 \"Abc\" Enter \"Board\" @700 Esc";
    window::WindowRun run = Typed(keys);
    run.scripted = true;
    run.screenshots = {{250, ScreenPath("window-intro")},
                       {592, ScreenPath("window-form")},
                       {0, ScreenPath("window-closing"), true}};
    window::WindowResult result = window::RunInWindow(run);
    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    EXPECT_EQ(result.standardOutput.substr(result.standardOutput.rfind("exit code")),
              "exit code 0\n");
    // Named on the desktop as its desktop entry knows it, with its icon.
    EXPECT_EQ(result.windowClass,
              "WM_CLASS(STRING) = \"DALVEK'96 requester\", \"DALVEK'96 requester\"");
    EXPECT_EQ(result.windowName, "_NET_WM_NAME(UTF8_STRING) = \"DALVEK'96 requester\"");
    EXPECT_EQ(result.iconSize, "Icon (64 x 64):");
    xdisplay::RunTool(
        {REQUESTER_HEADLESS, "--key-script", keys, "--snapshot",
         "250:" + ScreenPath("headless-intro"), "--snapshot", "592:" + ScreenPath("headless-form"),
         "--snapshot", "end:" + ScreenPath("headless-closing")},
        {}, ScreenPath("headless.log"));
    for (const char* screen : {"intro", "form", "closing"}) {
        EXPECT_EQ(dosbox::DescribeCells(
                      dosbox::CompareCells(ScreenPath(std::string("window-") + screen),
                                           ScreenPath(std::string("headless-") + screen), 0)),
                  "none")
            << screen;
    }
}

void ExpectTheScriptsRequestFile(const char* keys) {
    const Emulated emulated = OnTheEmulatedPc(keys);
    ASSERT_EQ(emulated.exitCode, 0);
    window::WindowResult result = window::RunInWindow(Typed(keys));
    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    EXPECT_EQ(result.standardOutput, "");
    EXPECT_EQ(result.standardError, "");
    ASSERT_EQ(result.files.count("DALVEK.REQ"), 1u);
    EXPECT_EQ(result.files["DALVEK.REQ"], emulated.request);
}

TEST(RequesterWindow, TypedTextFieldsGiveTheScriptsRequestFile) {
    ExpectTheScriptsRequestFile(kTextFieldKeys);
}

TEST(RequesterWindow, TypedOptionListsAndLinesGiveTheScriptsRequestFile) {
    ExpectTheScriptsRequestFile(kOptionAndLineKeys);
}

// The cells whose lit dots (any not black) differ between two 720x400 pictures, but one cell:
// with the pulse at another phase on the real clock, colour 4 is another grey, never black.
std::string LitDotsDiffer(const std::string& pngA, const std::string& pngB, int skipColumn,
                          int skipRow) {
    const dosbox::Image a = dosbox::ReadPng(pngA), b = dosbox::ReadPng(pngB);
    std::vector<dosbox::CellDifference> cells;
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) {
            if (column == skipColumn && row == skipRow) continue;
            bool differ = false;
            for (int y = (row - 1) * 16; y < row * 16; ++y) {
                for (int x = (column - 1) * 9; x < column * 9; ++x) {
                    const size_t p = (size_t(y) * 720 + size_t(x)) * 3;
                    bool litA = a.rgb[p] | a.rgb[p + 1] | a.rgb[p + 2];
                    bool litB = b.rgb[p] | b.rgb[p + 1] | b.rgb[p + 2];
                    differ |= litA != litB;
                }
            }
            if (differ) cells.push_back({column, row, 1});
        }
    }
    return dosbox::DescribeCells(cells);
}

// "^C" at the cursor, after the handle typed, and the exit code 255; no request file.
TEST(RequesterWindow, CtrlBreakInTheFormStopsWithCaretCAnd255) {
    const std::string keys = "@300 Space @500 \"ab\" CtrlBreak";
    window::WindowRun run = Typed(keys);
    run.screenshots = {{0, ScreenPath("window-break"), true}};
    window::WindowResult result = window::RunInWindow(run);
    EXPECT_EQ(result.exitCode, 255) << result.standardError;
    EXPECT_EQ(result.files.count("DALVEK.REQ"), 0u);
    OnTheEmulatedPc(keys, ScreenPath("headless-break"));
    // The cursor stands below the "^C", in column 1 of row 15.
    EXPECT_EQ(LitDotsDiffer(ScreenPath("window-break"), ScreenPath("headless-break"), 1, 15),
              "none");
}

TEST(RequesterWindow, ARefusedRequestFileStopsWithTheRunTimesReport) {
    window::WindowRun run = Typed("@300 Space @500 Esc");
    run.files = {{"DALVEK.REQ", "old", true}};
    window::WindowResult result = window::RunInWindow(run);
    EXPECT_EQ(result.exitCode, 5) << result.standardError;
    EXPECT_EQ(result.standardOutput, "Runtime error 005 at 003C:0000.\r\n");
    EXPECT_EQ(result.files["DALVEK.REQ"], "old");
}

// Closing the window is a hang-up: the process ends by SIGHUP at once, and the request file is
// there only if the form had ended before. The two cases run at once.
TEST(RequesterWindow, ClosingTheWindowInTheFormHangsUp) {
    window::WindowRun inTheForm = Typed("@140 Space @300 \"ab\"");
    inTheForm.closeAfterKeys = true;
    window::WindowResult result = window::RunInWindow(inTheForm);
    EXPECT_EQ(result.signal, SIGHUP);
    EXPECT_EQ(result.files.count("DALVEK.REQ"), 0u);
}

// Esc ends the form and writes the file; the window closes in the fade that follows.
TEST(RequesterWindow, ClosingTheWindowAfterTheFormHangsUpWithTheFileWritten) {
    window::WindowRun afterTheForm = Typed("@140 Space @300 \"ab\" Esc +30 Space");
    afterTheForm.closeAfterKeys = true;
    window::WindowResult result = window::RunInWindow(afterTheForm);
    EXPECT_EQ(result.signal, SIGHUP);
    EXPECT_EQ(result.files["DALVEK.REQ"], OnTheEmulatedPc("@140 Space @300 \"ab\" Esc").request);
}

}  // namespace
