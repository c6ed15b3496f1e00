// Where the window puts the 720x400 picture: whole multiples in a window, a VGA monitor's 4:3
// full screen or maximised, always centred.
#include <gtest/gtest.h>

#include "host/picture_place.h"

namespace host {
namespace {

TEST(PlacePicture, WholeMultiplesInAWindowAndFourByThreeFullScreen) {
    const struct {
        int width, height;
        bool fourByThree;
        PictureRect place;
    } cases[] = {
        {720, 400, false, {0, 0, 720, 400}},        // the picture's own size
        {1440, 800, false, {0, 0, 1440, 800}},      // twice, on a high-density screen
        {1500, 1000, false, {30, 100, 1440, 800}},  // the largest multiple that fits
        {2000, 900, false, {280, 50, 1440, 800}},
        {600, 400, false, {0, 33, 600, 333}},      // too small: squeezed, its shape kept
        {1920, 1080, true, {240, 0, 1440, 1080}},  // full screen: 4:3 between bars
        {1280, 1024, true, {0, 32, 1280, 960}},
        {720, 400, true, {93, 0, 533, 400}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PlacePicture(c.width, c.height, c.fourByThree), c.place)
            << c.width << "x" << c.height << (c.fourByThree ? " 4:3" : "");
    }
}

}  // namespace
}  // namespace host
