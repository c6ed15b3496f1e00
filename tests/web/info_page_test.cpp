// The info screen's page in Debian's headless Chromium: shots of its canvas equal the headless
// runner's snapshots of the same frames dot for dot, the slogan at two of its shades; a key
// typed into the page ends it at the end of its cycle with exit code 0; a bad address for a
// test, or a key script that cannot end the run, fails it in words.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/dos/screen_cells.h"
#include "tests/dos/x_display.h"
#include "tests/web/page_driver.h"

namespace {

std::string ScreenPath(const std::string& name) {
    std::filesystem::create_directories(SCREENS_DIR);
    return std::string(SCREENS_DIR) + "/" + name + ".png";
}

TEST(InfoScreenPage, ShotsOfTheCanvasEqualTheHeadlessSnapshotsDotForDot) {
    xdisplay::WorkFolder drive("infoscreen-headless");
    EXPECT_EQ(xdisplay::RunTool(
                  {INFOSCREEN_HEADLESS, "--key-script", "@100 \"x\"", "--drive",
                   drive.Path().string(), "--snapshot", "14:" + ScreenPath("headless-info-14"),
                   "--snapshot", "45:" + ScreenPath("headless-info-45")},
                  {}, drive.Path() / "log"),
              "exit code 0\n");
    web::Browser browser;
    for (const char* frame : {"14", "45"}) {
        web::Page page(browser, INFOSCREEN_PAGE,
                       std::string("key-script=%40100%20%22x%22&pause-at=") + frame);
        EXPECT_EQ(page.WaitForState("frame"), std::string("frame ") + frame);
        page.Shoot(ScreenPath(std::string("page-info-") + frame));
        EXPECT_EQ(dosbox::DescribeCells(
                      dosbox::CompareCells(ScreenPath(std::string("page-info-") + frame),
                                           ScreenPath(std::string("headless-info-") + frame), 0)),
                  "none")
            << frame;
    }
}

TEST(InfoScreenPage, ATypedKeyEndsIt) {
    web::Browser browser;
    web::Page page(browser, INFOSCREEN_PAGE);
    ASSERT_EQ(page.WaitForState("running"), "running");
    page.TypeScript("@100 \"x\"");
    EXPECT_EQ(page.WaitForState("ended"), "ended 0");
    EXPECT_EQ(page.Output(), "");
    EXPECT_EQ(page.Evaluate("document.getElementById('files').textContent"), "");
}

TEST(InfoScreenPage, ABadAddressOrAScriptThatCannotEndTheRunFailsInWords) {
    const struct {
        const char* query;
        const char* says;
    } cases[] = {
        {"key-script=%40", "key script: "},
        {"key-script=%40100%20%22x%22&pause-at=soon", "pause-at: \"soon\" is no frame number"},
        {"pause-at=14", "pause-at needs a key script"},
        {"key-script=", "the program polls for a key at frame "},
        {"key-script=%40100%20%22x%22&pause-at=100000", "the program ended at frame "},
    };
    web::Browser browser;
    for (const auto& c : cases) {
        web::Page page(browser, INFOSCREEN_PAGE, c.query);
        EXPECT_EQ(page.WaitForState("failed", 10), "failed") << c.query;
        EXPECT_EQ(page.Output().find(c.says), 0u) << c.query << ": " << page.Output();
    }
}

}  // namespace
