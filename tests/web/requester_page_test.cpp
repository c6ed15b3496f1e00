// The requester's page in Debian's headless Chromium: shots of its canvas equal the headless
// runner's snapshots of the same frames dot for dot; keys typed through the DevTools protocol,
// and a paste, give the request file that the same key script gives the headless runner,
// offered for download under its name byte for byte, run after run; Ctrl+Break, typed or the
// page's button, ends it with "^C" and exit code 255; the canvas fills the page at whole
// multiples, and at 4:3 full screen.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>

#include "tests/dos/screen_cells.h"
#include "tests/dos/x_display.h"
#include "tests/web/page_driver.h"

namespace {

namespace fs = std::filesystem;

// The intro waits for its key from frame 129; after its key at 140 the form is in by frame 271.
// The keys typed from frame 150 on wait for the program while the form fades in.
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

// The requester-headless command with the key script, its drive a fresh folder.
struct Headless {
    xdisplay::WorkFolder drive{"requester-headless"};
    // Its standard output, which ends with its exit code.
    std::string Run(const std::string& keys, std::vector<std::string> outputs = {}) {
        std::vector<std::string> argv = {REQUESTER_HEADLESS, "--key-script", keys, "--drive",
                                         drive.Path().string()};
        argv.insert(argv.end(), outputs.begin(), outputs.end());
        const fs::path output = drive.Path() / "output";
        const int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        xdisplay::Child headless;
        headless.Start(argv, {}, (drive.Path() / "log").string(), fd);
        close(fd);
        EXPECT_TRUE(headless.WaitUntil(xdisplay::Clock::now() + std::chrono::seconds(10)));
        return xdisplay::ReadWholeFile(output);
    }
    std::string RequestFile() { return xdisplay::ReadWholeFile(drive.Path() / "DALVEK.REQ"); }
};

// The page's address for a key script held at a frame (or "end"): the script URL-encoded.
std::string HeldAt(const std::string& keys, const std::string& at) {
    std::string query = "key-script=";
    for (unsigned char c : keys) {
        if (isalnum(c) || strchr("-_.~", c)) {
            query += char(c);
        } else {
            char escaped[4];
            snprintf(escaped, sizeof escaped, "%%%02X", c);
            query += escaped;
        }
    }
    return query + "&pause-at=" + at;
}

// The intro in the middle of its pulse, the form with text typed and the cursor in the shown
// half of its blink, and the closing screen.
TEST(RequesterPage, ShotsOfTheCanvasEqualTheHeadlessSnapshotsDotForDot) {
    const std::string keys = "@300 Space @500 \"Abc\" Enter \"Board\" @700 Esc";
    Headless headless;
    EXPECT_EQ(headless.Run(keys, {"--snapshot", "250:" + ScreenPath("headless-intro"), "--snapshot",
                                  "592:" + ScreenPath("headless-form"), "--snapshot",
                                  "end:" + ScreenPath("headless-closing")}),
              "exit code 0\n");
    web::Browser browser;
    const struct {
        const char* screen;
        const char* at;
        const char* state;
    } shots[] = {
        {"intro", "250", "frame 250"}, {"form", "592", "frame 592"}, {"closing", "end", "ended 0"}};
    for (const auto& shot : shots) {
        web::Page page(browser, REQUESTER_PAGE, HeldAt(keys, shot.at));
        EXPECT_EQ(page.WaitForState(shot.state), shot.state);
        EXPECT_EQ(page.Place("canvas"), web::Json({0, 0, 720, 400})) << shot.screen;
        page.Shoot(ScreenPath(std::string("page-") + shot.screen));
        EXPECT_EQ(dosbox::DescribeCells(
                      dosbox::CompareCells(ScreenPath(std::string("page-") + shot.screen),
                                           ScreenPath(std::string("headless-") + shot.screen), 0)),
                  "none")
            << shot.screen;
    }
}

// The first run's text fields typed; the second run's pasted, into the drive that holds the
// first run's file.
TEST(RequesterPage, TypedKeysThenAPasteGiveTheScriptsRequestFilesRunAfterRun) {
    const char* const pastedKeys = "@140 Space @150 \"Xyz\" Enter \"Board #2\" Enter Esc";
    web::Browser browser;
    web::Page page(browser, REQUESTER_PAGE);
    ASSERT_EQ(page.WaitForState("running"), "running");
    page.TypeScript(kTextFieldKeys);
    Headless typed;
    typed.Run(kTextFieldKeys);
    EXPECT_EQ(page.WaitForDownload(),
              std::make_pair(std::string("DALVEK.REQ"), typed.RequestFile()));
    EXPECT_EQ(page.WaitForState("ended"), "ended 0");
    EXPECT_EQ(page.Output(), "");

    page.Click("again");
    ASSERT_EQ(page.WaitForState("running"), "running");
    page.TypeScript("@140 Space");
    page.Paste("Xyz\nBoard #2\r\n");
    page.TypeScript("Esc");
    Headless pasted;
    pasted.Run(pastedKeys);
    EXPECT_EQ(page.WaitForDownload(),
              std::make_pair(std::string("DALVEK.REQ"), pasted.RequestFile()));
    EXPECT_EQ(page.WaitForState("ended"), "ended 0");
}

TEST(RequesterPage, TypedOptionListsAndLinesGiveTheScriptsRequestFile) {
    web::Browser browser;
    web::Page page(browser, REQUESTER_PAGE);
    ASSERT_EQ(page.WaitForState("running"), "running");
    page.TypeScript(kOptionAndLineKeys);
    Headless headless;
    headless.Run(kOptionAndLineKeys);
    EXPECT_EQ(page.WaitForDownload(),
              std::make_pair(std::string("DALVEK.REQ"), headless.RequestFile()));
    EXPECT_EQ(page.WaitForState("ended"), "ended 0");
}

// "^C" at the cursor and exit code 255 after the handle typed, and no request file: with Ctrl
// and Pause, and with the page's button for keyboards without Pause.
TEST(RequesterPage, CtrlBreakTypedOrClickedStopsWithCaretCAnd255) {
    const std::string keys = "@140 Space @300 \"ab\"";
    Headless headless;
    EXPECT_EQ(
        headless.Run(keys + " CtrlBreak", {"--snapshot", "end:" + ScreenPath("headless-break")}),
        "exit code 255\n");
    for (const bool clicked : {false, true}) {
        web::Browser browser;
        web::Page page(browser, REQUESTER_PAGE);
        ASSERT_EQ(page.WaitForState("running"), "running");
        page.TypeScript(clicked ? keys : keys + " CtrlBreak");
        if (clicked) page.Click("break");
        EXPECT_EQ(page.WaitForState("ended"), "ended 255") << clicked;
        EXPECT_EQ(page.Output(), "") << clicked;  // "^C" goes to the screen
        EXPECT_EQ(page.Evaluate("document.getElementById('files').textContent"), "") << clicked;
        // The cells of "^C", after the handle's "AB" on row 14.
        page.Shoot(ScreenPath("page-break"));
        std::vector<dosbox::CellDifference> caretC;
        for (const dosbox::CellDifference& cell :
             dosbox::CompareCells(ScreenPath("page-break"), ScreenPath("headless-break"), 0)) {
            if (cell.row == 14 && (cell.column == 13 || cell.column == 14)) caretC.push_back(cell);
        }
        EXPECT_EQ(dosbox::DescribeCells(caretC), "none") << clicked;
    }
}

// The page's screen area at a whole multiple of 720x400, centred; full screen at a VGA monitor's
// 4:3, the picture smoothed.
TEST(RequesterPage, TheCanvasAtWholeMultiplesAndFourByThreeFullScreen) {
    web::Browser browser(1600, 1000);
    web::Page page(browser, REQUESTER_PAGE);
    ASSERT_EQ(page.WaitForState("running"), "running");
    const auto placed = [&page](const char* element) { return page.Place(element); };
    const auto smooth = [&page] {
        return page.Evaluate("document.querySelector('canvas').classList.contains('smooth')");
    };
    // The area is the page less the bar of buttons below it: wider than 1440, higher than 800.
    const web::Json area = page.Evaluate(
        "[document.getElementById('screen').clientWidth, "
        "document.getElementById('screen').clientHeight]");
    const web::Json whole = {(area[0].get<int>() - 1440) / 2, (area[1].get<int>() - 800) / 2, 1440,
                             800};
    EXPECT_EQ(placed("canvas"), whole);
    EXPECT_EQ(smooth(), false);

    page.Click("full");
    const auto deadline = web::Clock::now() + std::chrono::seconds(10);
    while (placed("canvas")[3] != 1000 && web::Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const web::Json fourByThree = {(1600 - 1333) / 2, 0, 1333, 1000};
    EXPECT_EQ(placed("canvas"), fourByThree);
    EXPECT_EQ(smooth(), true);
}

}  // namespace
