// The requester's page in Debian's headless Chromium: shots of its canvas equal the headless
// runner's snapshots of the same frames dot for dot; keys typed through the DevTools protocol,
// and a paste, give the request file that the same key script gives the headless runner,
// offered for download under its name byte for byte, a second run's too; Ctrl+Break, typed or the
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

// The dots of a cell of a 720x400 picture that are lit (not black), a row of "#" and "." a line.
std::string LitDots(const std::string& png, int column, int row) {
    const dosbox::Image image = dosbox::ReadPng(png);
    std::string dots;
    for (int y = (row - 1) * 16; y < row * 16; ++y) {
        for (int x = (column - 1) * 9; x < column * 9; ++x) {
            const uint8_t* p = &image.rgb[(size_t(y) * 720 + size_t(x)) * 3];
            dots += p[0] | p[1] | p[2] ? '#' : '.';
        }
        dots += '\n';
    }
    return dots;
}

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

// The keys typed at the script's times, the page on the real clock: the download that the page
// offers against the request file of the same script on the headless runner.
void ExpectTheScriptsRequestFile(web::Page& page, const std::string& keys) {
    page.TypeScript(keys);
    Headless headless;
    headless.Run(keys);
    EXPECT_EQ(page.WaitForDownload(),
              std::make_pair(std::string("DALVEK.REQ"), headless.RequestFile()));
    EXPECT_EQ(page.WaitForState("ended"), "ended 0");
    EXPECT_EQ(page.Output(), "");
}

// The whole run asks the network for nothing: the page's own file, its WebAssembly inside it as
// data, and the file it offers, from the page's memory.
TEST(RequesterPage, TypedTextFieldsGiveTheScriptsRequestFile) {
    web::Browser browser;
    web::Page page(browser, REQUESTER_PAGE);
    ASSERT_EQ(page.WaitForState("running"), "running");
    ExpectTheScriptsRequestFile(page, kTextFieldKeys);
    const std::vector<std::string> requests = page.Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0], "file://" + fs::absolute(REQUESTER_PAGE).string());
    for (size_t i = 1; i < requests.size(); ++i) {
        EXPECT_TRUE(requests[i].rfind("data:", 0) == 0 || requests[i].rfind("blob:", 0) == 0)
            << requests[i].substr(0, 80);
    }
}

TEST(RequesterPage, TypedOptionListsAndLinesGiveTheScriptsRequestFile) {
    web::Browser browser;
    web::Page page(browser, REQUESTER_PAGE);
    ASSERT_EQ(page.WaitForState("running"), "running");
    ExpectTheScriptsRequestFile(page, kOptionAndLineKeys);
}

// A second run, into the drive that holds the first run's file, pasted: its own file offered.
TEST(RequesterPage, ASecondRunWritesTheFileAnewFromAPaste) {
    web::Browser browser;
    web::Page page(browser, REQUESTER_PAGE);
    ASSERT_EQ(page.WaitForState("running"), "running");
    ExpectTheScriptsRequestFile(page, "@140 Space @150 Esc");
    page.Click("again");
    ASSERT_EQ(page.WaitForState("running"), "running");
    page.TypeScript("@140 Space");
    page.Paste("Xyz\nBoard #2\r\n");
    page.TypeScript("Esc");
    Headless pasted;
    pasted.Run("@140 Space @150 \"Xyz\" Enter \"Board #2\" Enter Esc");
    EXPECT_EQ(page.WaitForDownload(),
              std::make_pair(std::string("DALVEK.REQ"), pasted.RequestFile()));
    EXPECT_EQ(page.WaitForState("ended"), "ended 0");
}

// "^C" at the cursor and exit code 255 after the handle typed, and no request file: with Ctrl
// and Pause (false), and with the page's button for keyboards without Pause (true). Ctrl+Break
// empties the keyboard buffer: it comes half a second after the handle, which is in by then.
class CtrlBreakTest : public testing::TestWithParam<bool> {};

TEST_P(CtrlBreakTest, StopsWithCaretCAnd255) {
    const bool clicked = GetParam();
    const std::string keys = "@140 Space @300 \"ab\"", ctrlBreak = " +35 CtrlBreak";
    // The two cases run at once: each its own pictures.
    const std::string shot = ScreenPath(clicked ? "page-break-clicked" : "page-break-typed");
    const std::string snapshot =
        ScreenPath(clicked ? "headless-break-clicked" : "headless-break-typed");
    Headless headless;
    EXPECT_EQ(headless.Run(keys + ctrlBreak, {"--snapshot", "end:" + snapshot}), "exit code 255\n");
    web::Browser browser;
    web::Page page(browser, REQUESTER_PAGE);
    ASSERT_EQ(page.WaitForState("running"), "running");
    if (clicked) {
        page.TypeScript(keys);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        page.Click("break");
    } else {
        page.TypeScript(keys + ctrlBreak);
    }
    EXPECT_EQ(page.WaitForState("ended"), "ended 255");
    EXPECT_EQ(page.Output(), "");  // "^C" goes to the screen
    EXPECT_EQ(page.Evaluate("document.getElementById('files').textContent"), "");
    // "^C", after the handle's "AB" on row 14, in the colour that breathes: its dots.
    page.Shoot(shot);
    for (const int column : {13, 14}) {
        EXPECT_EQ(LitDots(shot, column, 14), LitDots(snapshot, column, 14)) << "column " << column;
    }
}

INSTANTIATE_TEST_SUITE_P(RequesterPage, CtrlBreakTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "Clicked" : "Typed";
                         });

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
