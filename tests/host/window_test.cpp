// The window front end with the smoke program, in real SDL2 windows on Xvfb: keys typed with
// xdotool reach it as the BIOS pairs of the same key script, on the US layout and on one whose
// letters and AltGr differ; without a display it says so in one line and fails. (Full screen
// needs a window manager, which Xvfb has not: the picture's place is tested on its own.)
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/dos/screen_cells.h"
#include "tests/dos/x_display.h"
#include "tests/host/window_driver.h"

namespace {

namespace fs = std::filesystem;

std::string ScreenPath(const std::string& name) {
    fs::create_directories(SCREENS_DIR);
    return std::string(SCREENS_DIR) + "/" + name + ".png";
}

// The smoke program shows the pairs of the keys it reads on row 3; "q" ends it.
TEST(Window, TypedKeysReachTheProgramAsTheScriptsPairs) {
    const struct {
        const char* name;
        const char* layout;
        const char* keys;
        std::vector<std::string> keyNames;  // the layout's own keys for them
    } cases[] = {
        {"us", "us", "\"zA;\" Up F1 PgDn Del Ctrl+C Tab Backspace Enter #130 Space \"q\"", {}},
        // A German layout: z and y change places, @ is AltGr+Q; the pairs are the US keys'.
        {"de", "de", "\"zy@;\" #132 Esc \"q\"", {}},
        // Its keys for § (Shift+3), ¶ (AltGr+R), £ (AltGr+Shift+3), ¥, Ä: code page 437's.
        {"de-symbols",
         "de",
         "#21 #20 #156 #157 #142 \"q\"",
         {"section", "paragraph", "sterling", "yen", "Adiaeresis", "q"}},
    };
    for (const auto& c : cases) {
        const std::string shot = ScreenPath(std::string("smoke-keys-") + c.name);
        const std::string snapshot = ScreenPath(std::string("smoke-keys-headless-") + c.name);
        window::WindowRun run;
        run.program = SMOKE_WINDOW;
        run.keys = c.keys;
        run.layout = c.layout;
        run.keyNames = c.keyNames;
        run.screenshots = {{0, shot, true}};
        window::WindowResult result = window::RunInWindow(run);
        EXPECT_EQ(result.exitCode, 0) << c.name << ": " << result.standardError;
        xdisplay::RunTool({SMOKE_HEADLESS, "--key-script", c.keys, "--snapshot", "end:" + snapshot},
                          {}, ScreenPath("smoke-headless.log"));
        std::vector<dosbox::CellDifference> keyRow;
        for (const dosbox::CellDifference& cell : dosbox::CompareCells(shot, snapshot, 0)) {
            if (cell.row == 3) keyRow.push_back(cell);
        }
        EXPECT_EQ(dosbox::DescribeCells(keyRow), "none") << c.name;
    }
}

TEST(Window, WithoutADisplayOneLineAndExitCode1) {
    const struct {
        const char* what;
        std::vector<std::string> env;  // env's arguments before the program
    } cases[] = {
        {"none named", {"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY"}},
        // Nothing answers at DISPLAY, and no folder for a Wayland display is set either.
        {"DISPLAY wrong", {"-u", "WAYLAND_DISPLAY", "-u", "XDG_RUNTIME_DIR", "DISPLAY=:9876"}},
    };
    for (const auto& c : cases) {
        xdisplay::WorkFolder work("window-no-display");
        xdisplay::Child program;
        const fs::path err = work.Path() / "stderr.txt";
        std::vector<std::string> argv{"env", "-u", "SDL_VIDEODRIVER"};
        argv.insert(argv.end(), c.env.begin(), c.env.end());
        argv.push_back(SMOKE_WINDOW);
        program.Start(argv, {}, err.string());
        ASSERT_TRUE(program.WaitUntil(xdisplay::Clock::now() + std::chrono::seconds(10)));
        EXPECT_TRUE(WIFEXITED(program.Status())) << c.what;
        EXPECT_EQ(WEXITSTATUS(program.Status()), 1) << c.what;
        const std::string message = xdisplay::ReadWholeFile(err);
        EXPECT_EQ(message.find("terminal_smoke-window: needs a display"), 0u) << message;
        EXPECT_EQ(message.find('\n'), message.size() - 1) << c.what << ": " << message;
    }
}

}  // namespace
