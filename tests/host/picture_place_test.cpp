// Where the window puts the 720x400 picture (whole multiples in a window, a VGA monitor's 4:3
// full screen or maximised, always centred) and how its dots are scaled there: nearest-neighbour
// at every size, a changed band of rows scaled alone exactly as the whole picture is.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "host/common/picture_place.h"
#include "host/common/snapshot.h"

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

constexpr uint32_t kBorder = 0xDEADBEEF;  // what the output held outside the place

// A picture whose every dot is told apart by its value: its place, row * 720 + column.
std::vector<uint32_t> NumberedPicture() {
    std::vector<uint32_t> picture(size_t(kSnapshotWidth) * kSnapshotHeight);
    for (size_t i = 0; i < picture.size(); ++i) picture[i] = uint32_t(i);
    return picture;
}

struct Output {
    int width, height;
    std::vector<uint32_t> dots;
    Output(int w, int h) : width(w), height(h), dots(size_t(w) * h, kBorder) {}
    uint8_t* Bytes() { return reinterpret_cast<uint8_t*>(dots.data()); }
    int Pitch() const { return width * 4; }
    uint32_t At(int x, int y) const { return dots[size_t(y) * width + x]; }
};

// Output sizes and the places in them: the picture's own size, whole multiples, full screens
// of 4:3 and windows smaller than the picture.
const struct {
    int width, height;
    PictureRect place;
} kPlaces[] = {
    {720, 400, {0, 0, 720, 400}},     {1500, 1000, {30, 100, 1440, 800}},
    {2160, 1200, {0, 0, 2160, 1200}}, {1920, 1080, {240, 0, 1440, 1080}},
    {1280, 1024, {0, 32, 1280, 960}}, {600, 400, {0, 33, 600, 333}},
    {300, 170, {0, 1, 300, 166}},
};

TEST(PictureScaler, EachOutputDotShowsOnePictureDotEvenlyAndTheBorderStays) {
    const std::vector<uint32_t> picture = NumberedPicture();
    for (const auto& c : kPlaces) {
        SCOPED_TRACE(testing::Message() << c.place.width << "x" << c.place.height);
        Output out(c.width, c.height);
        PictureScaler scaler;
        scaler.SetPlace(c.place);
        int first, end;
        scaler.Scale(picture.data(), 0, kSnapshotHeight, out.Bytes(), out.Pitch(), &first, &end);
        EXPECT_EQ(first, c.place.y);
        EXPECT_EQ(end, c.place.y + c.place.height);
        // Outside the place nothing is written.
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                const bool inside = x >= c.place.x && x < c.place.x + c.place.width &&
                                    y >= c.place.y && y < c.place.y + c.place.height;
                if (!inside) {
                    ASSERT_EQ(out.At(x, y), kBorder) << x << "," << y;
                }
            }
        }
        // Inside, each output dot shows the picture's dot under its centre, so that along a row
        // and down a column the picture's dots come in order, each as a run of output dots
        // within one of the others' widths; at a whole multiple n every dot is an n x n square.
        auto under = [](int i, int outputSize, int pictureSize) {
            return int((i + 0.5) * pictureSize / outputSize);
        };
        for (int y = 0; y < c.place.height; ++y) {
            for (int x = 0; x < c.place.width; ++x) {
                ASSERT_EQ(out.At(c.place.x + x, c.place.y + y),
                          uint32_t(under(y, c.place.height, kSnapshotHeight) * kSnapshotWidth +
                                   under(x, c.place.width, kSnapshotWidth)))
                    << x << "," << y;
            }
        }
        std::vector<int> columns(kSnapshotWidth), rows(kSnapshotHeight);
        for (int x = 0; x < c.place.width; ++x)
            ++columns[out.At(c.place.x + x, c.place.y) % kSnapshotWidth];
        for (int y = 0; y < c.place.height; ++y)
            ++rows[out.At(c.place.x, c.place.y + y) / kSnapshotWidth];
        for (const auto* widths : {&columns, &rows}) {
            const auto [narrowest, widest] = std::minmax_element(widths->begin(), widths->end());
            EXPECT_LE(*widest - *narrowest, 1);
        }
        if (c.place.width % kSnapshotWidth == 0 &&
            c.place.height * kSnapshotWidth == c.place.width * kSnapshotHeight) {
            const int n = c.place.width / kSnapshotWidth;
            for (int y = 0; y < c.place.height; ++y) {
                for (int x = 0; x < c.place.width; ++x) {
                    ASSERT_EQ(out.At(c.place.x + x, c.place.y + y),
                              picture[size_t(y / n) * kSnapshotWidth + x / n]);
                }
            }
        }
    }
}

TEST(PictureScaler, ABandOfRowsScaledAloneGivesTheWholePicturesDots) {
    for (const auto& c : kPlaces) {
        SCOPED_TRACE(testing::Message() << c.place.width << "x" << c.place.height);
        PictureScaler scaler;
        scaler.SetPlace(c.place);
        std::vector<uint32_t> picture = NumberedPicture();
        Output before(c.width, c.height), after(c.width, c.height), whole(c.width, c.height);
        int first, end;
        scaler.Scale(picture.data(), 0, kSnapshotHeight, before.Bytes(), before.Pitch(), &first,
                     &end);
        after = before;
        // The rows of one line of cells, 16 to 31, change.
        for (int y = 16; y < 32; ++y) {
            for (int x = 0; x < kSnapshotWidth; ++x) {
                picture[size_t(y) * kSnapshotWidth + x] += 1000000;
            }
        }
        scaler.Scale(picture.data(), 16, 32, after.Bytes(), after.Pitch(), &first, &end);
        scaler.Scale(picture.data(), 0, kSnapshotHeight, whole.Bytes(), whole.Pitch(), &first,
                     &end);
        EXPECT_EQ(after.dots, whole.dots);
        // The rows it reports are the ones that changed, no more and no fewer.
        scaler.Scale(picture.data(), 16, 32, after.Bytes(), after.Pitch(), &first, &end);
        for (int y = 0; y < c.height; ++y) {
            bool changed = false;
            for (int x = 0; x < c.width; ++x) changed |= before.At(x, y) != whole.At(x, y);
            EXPECT_EQ(changed, y >= first && y < end) << "output row " << y;
        }
    }
}

}  // namespace
}  // namespace host
