// The DAC's index and component state machine on ports 3C7h, 3C8h and 3C9h.
#include <gtest/gtest.h>

#include "machine/emulated/vga_adapter.h"

namespace emulated {
namespace {

TEST(Dac, WritesThreeComponentsThenMovesToTheNextEntry) {
    VgaAdapter vga;
    vga.Out(0x3C8, 10);
    for (uint8_t v : {1, 2, 3, 4, 5, 6, 7}) vga.Out(0x3C9, v);
    EXPECT_EQ(vga.Dac(10), (Rgb{1, 2, 3}));
    EXPECT_EQ(vga.Dac(11), (Rgb{4, 5, 6}));
    // The seventh value is the red of entry 12, stored as it arrives.
    EXPECT_EQ(vga.Dac(12).r, 7);
    EXPECT_EQ(vga.In(0x3C8, 0), 12);
}

TEST(Dac, ReadsThreeComponentsThenMovesToTheNextEntry) {
    VgaAdapter vga;
    vga.SetDac(254, Rgb{10, 20, 30});
    vga.SetDac(255, Rgb{40, 50, 60});
    vga.SetDac(0, Rgb{1, 2, 3});
    vga.Out(0x3C7, 254);
    std::vector<uint8_t> read;
    for (int i = 0; i < 9; ++i) read.push_back(vga.In(0x3C9, 0));
    // The read index wraps from 255 to 0.
    EXPECT_EQ(read, (std::vector<uint8_t>{10, 20, 30, 40, 50, 60, 1, 2, 3}));
    EXPECT_EQ(vga.In(0x3C7, 0), 3);  // the DAC state says "reading"
}

TEST(Dac, SettingAnIndexRestartsTheComponentCount) {
    VgaAdapter vga;
    vga.Out(0x3C8, 5);
    vga.Out(0x3C9, 9);  // red of 5 only
    vga.Out(0x3C8, 6);
    for (uint8_t v : {1, 2, 3}) vga.Out(0x3C9, v);
    EXPECT_EQ(vga.Dac(5), (Rgb{9, 0, 0}));
    EXPECT_EQ(vga.Dac(6), (Rgb{1, 2, 3}));

    vga.Out(0x3C7, 6);
    EXPECT_EQ(vga.In(0x3C9, 0), 1);
    vga.Out(0x3C7, 6);
    EXPECT_EQ(vga.In(0x3C9, 0), 1);
    EXPECT_EQ(vga.In(0x3C9, 0), 2);
    EXPECT_EQ(vga.In(0x3C7, 0) & 3, 3);
    vga.Out(0x3C8, 0);
    EXPECT_EQ(vga.In(0x3C7, 0) & 3, 0);
}

struct MaskCase {
    uint8_t written;
    uint8_t kept;
};

class DacMask : public testing::TestWithParam<MaskCase> {};

TEST_P(DacMask, KeepsTheLowSixBits) {
    VgaAdapter vga;
    uint8_t v = GetParam().written;
    vga.Out(0x3C8, 77);
    vga.Out(0x3C9, v);
    vga.Out(0x3C9, v);
    vga.Out(0x3C9, v);
    vga.Out(0x3C7, 77);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(vga.In(0x3C9, 0), GetParam().kept);
}

// An adapter that keeps all eight bits gives them back as written, and shows the low six.
TEST_P(DacMask, AnEightBitDacGivesBackTheByteAndShowsTheLowSixBits) {
    VgaAdapter vga;
    vga.SetDacWidth(VgaAdapter::DacWidth::kEightBits);
    uint8_t v = GetParam().written;
    vga.Out(0x3C8, 77);
    for (int i = 0; i < 3; ++i) vga.Out(0x3C9, v);
    vga.Out(0x3C7, 77);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(vga.In(0x3C9, 0), v);
    EXPECT_EQ(vga.Dac(77), (Rgb{GetParam().kept, GetParam().kept, GetParam().kept}));
}

INSTANTIATE_TEST_SUITE_P(Values, DacMask,
                         testing::Values(MaskCase{150, 22}, MaskCase{191, 63}, MaskCase{200, 8},
                                         MaskCase{63, 63}, MaskCase{64, 0}, MaskCase{255, 63},
                                         MaskCase{0, 0}),
                         [](const testing::TestParamInfo<MaskCase>& info) {
                             return "Written" + std::to_string(info.param.written);
                         });

}  // namespace
}  // namespace emulated
