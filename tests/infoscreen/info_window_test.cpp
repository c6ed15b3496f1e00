// The info screen in a real SDL2 window on Xvfb: shots of the window equal the emulated PC's
// snapshots of the same frames dot for dot, the slogan at two of its shades; a key typed into
// the window ends it at the end of its cycle with exit code 0 and, left in the keyboard, closes
// the window.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "host/session.h"
#include "host/snapshot.h"
#include "machine/machine.h"
#include "tests/dos/screen_cells.h"
#include "tests/host/window_driver.h"

namespace {

std::string ScreenPath(const std::string& name) {
    std::filesystem::create_directories(SCREENS_DIR);
    return std::string(SCREENS_DIR) + "/" + name + ".png";
}

TEST(InfoScreenWindow, ScreenshotsEqualTheSnapshotsDotForDot) {
    const std::string keys = "@100 \"x\"";
    const uint64_t frames[] = {14, 45};
    window::WindowRun run;
    run.program = INFOSCREEN_WINDOW;
    run.keys = keys;
    run.scripted = true;
    host::Session session;
    session.SetKeys(keys);
    for (uint64_t frame : frames) {
        const std::string name = "info-" + std::to_string(frame);
        run.screenshots.push_back({frame, ScreenPath("window-" + name)});
        session.AtFrame(frame, [&session, name, frame] {
            host::WriteSnapshot(ScreenPath("snapshot-" + name), session.pc().vga(), frame);
        });
    }
    ASSERT_EQ(session.Run(ProgramEntry), 0);
    window::WindowResult result = window::RunInWindow(run);
    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    for (uint64_t frame : frames) {
        const std::string name = "info-" + std::to_string(frame);
        EXPECT_EQ(dosbox::DescribeCells(dosbox::CompareCells(ScreenPath("window-" + name),
                                                             ScreenPath("snapshot-" + name), 0)),
                  "none")
            << frame;
    }
}

// The key ends the info screen and, left in the keyboard, the window's wait after it.
TEST(InfoScreenWindow, ATypedKeyEndsItAndClosesTheWindow) {
    window::WindowRun run;
    run.program = INFOSCREEN_WINDOW;
    run.keys = "@100 \"x\"";
    run.closesAtItsEnd = true;
    run.timeoutSeconds = 10;
    window::WindowResult result = window::RunInWindow(run);
    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    EXPECT_EQ(result.standardOutput, "");
    EXPECT_TRUE(result.files.empty());
    EXPECT_EQ(result.windowClass,
              "WM_CLASS(STRING) = \"DALVEK'96 info screen\", \"DALVEK'96 info screen\"");
    EXPECT_EQ(result.iconSize, "Icon (64 x 64):");
}

}  // namespace
