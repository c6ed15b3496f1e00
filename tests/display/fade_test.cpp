// The palette fades: what they leave in the DAC, and how they reach it, step by step, from the
// log of port writes.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <vector>

#include "display/palette.h"
#include "display/vga.h"
#include "host/common/session.h"
#include "machine/emulated/pc.h"
#include "tests/support.h"

namespace {

using emulated::Rgb;
using emulated::VgaAdapter;

// A palette with every entry different and every component used, entry 0 included.
Rgb Varied(int entry) {
    return Rgb{uint8_t(entry % 64), uint8_t((entry * 7 + 13) % 64), uint8_t(63 - entry % 64)};
}

void LoadDac(host::Session& s, Rgb (*colour)(int)) {
    for (int e = 0; e < 256; ++e) s.pc().vga().SetDac(uint8_t(e), colour(e));
}

// One fade step or black-out as the port log shows it: the writes made at one tick.
struct Step {
    uint64_t tick;
    std::vector<uint8_t> readIndices;   // 3C7h
    std::vector<uint8_t> writeIndices;  // 3C8h
    // Per entry written, the three components written after its index.
    std::map<uint8_t, std::vector<uint8_t>> components;
    bool componentsFollowIndex = true;  // exactly three 3C9h writes after every 3C8h write
};

std::vector<Step> Steps(const std::vector<emulated::PortWrite>& log) {
    std::vector<Step> steps;
    int pending = 0;
    uint8_t entry = 0;
    for (const emulated::PortWrite& w : log) {
        if (steps.empty() || steps.back().tick != w.tick) {
            if (!steps.empty() && pending != 0) steps.back().componentsFollowIndex = false;
            steps.push_back(Step{w.tick, {}, {}, {}, true});
            pending = 0;
        }
        Step& step = steps.back();
        if (w.port == 0x3C7) {
            step.readIndices.push_back(w.value);
        } else if (w.port == 0x3C8) {
            if (pending != 0) step.componentsFollowIndex = false;
            step.writeIndices.push_back(w.value);
            entry = w.value;
            pending = 3;
        } else if (w.port == 0x3C9) {
            if (pending == 0)
                step.componentsFollowIndex = false;
            else
                --pending;
            step.components[entry].push_back(w.value);
        }
    }
    if (!steps.empty() && pending != 0) steps.back().componentsFollowIndex = false;
    return steps;
}

std::vector<uint8_t> Range(int first, int last) {
    std::vector<uint8_t> r;
    for (int e = first; e <= last; ++e) r.push_back(uint8_t(e));
    return r;
}

enum class Operation { kFadeOut, kFadeIn, kBlackOut };

struct PacingCase {
    const char* name;
    Operation operation;
    bool startInRetrace;
    size_t steps;
    int firstEntry;
    bool readsBack;
};

void Perform(Operation operation) {
    switch (operation) {
    case Operation::kFadeOut: FadeOut(); break;
    case Operation::kFadeIn: FadeIn(); break;
    case Operation::kBlackOut: BlackOut(); break;
    }
}

TABLE_TEST(Pacing, PacingCase);

// Every step starts at the start of a retrace, one retrace after another; within a step every
// entry is addressed afresh by its own index, read back first when the step changes it.
TEST_P(Pacing, OneStepAtTheStartOfEachRetrace) {
    const PacingCase& c = GetParam();
    host::Session s;
    LoadDac(s, Varied);
    uint64_t startFrame = 0;
    s.Run([&] {
        SavePalette();
        // Into the middle of frame 3's retrace, or just before it.
        s.pc().AdvanceTo(VgaAdapter::RetraceStartOfFrame(3) + (c.startInRetrace ? 10 : -10));
        startFrame = c.startInRetrace ? 4 : 3;
        s.pc().LogPorts(true);
        Perform(c.operation);
    });
    std::vector<Step> steps = Steps(s.pc().PortLog());
    ASSERT_EQ(steps.size(), c.steps);
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(steps[i].tick, VgaAdapter::RetraceStartOfFrame(startFrame + i));
        EXPECT_EQ(steps[i].writeIndices, Range(c.firstEntry, 255));
        EXPECT_EQ(steps[i].readIndices, c.readsBack ? Range(c.firstEntry, 255) : Range(1, 0));
        EXPECT_TRUE(steps[i].componentsFollowIndex);
    }
    // Nothing is left to do after the last step: the operation returns at once.
    EXPECT_EQ(s.pc().Now(), steps.back().tick);
}

INSTANTIATE_TEST_SUITE_P(
    Operations, Pacing,
    testing::Values(PacingCase{"FadeOut", Operation::kFadeOut, false, 64, 1, true},
                    PacingCase{"FadeOutInRetrace", Operation::kFadeOut, true, 64, 1, true},
                    PacingCase{"FadeIn", Operation::kFadeIn, false, 64, 0, true},
                    PacingCase{"FadeInInRetrace", Operation::kFadeIn, true, 64, 0, true},
                    PacingCase{"BlackOut", Operation::kBlackOut, false, 1, 0, false},
                    PacingCase{"BlackOutInRetrace", Operation::kBlackOut, true, 1, 0, false}),
    [](const testing::TestParamInfo<PacingCase>& info) { return info.param.name; });

TEST(SavePalette, CopiesTheDacAsReadWithoutWaitingOrWriting) {
    host::Session s;
    LoadDac(s, Varied);
    s.pc().vga().Out(0x3C8, 200);  // values of 150, 191 and 200 keep their low six bits
    for (uint8_t v : {150, 191, 200}) s.pc().vga().Out(0x3C9, v);
    uint64_t before = 0;
    s.Run([&] {
        before = s.pc().Now();
        s.pc().LogPorts(true);
        SavePalette();
    });
    EXPECT_EQ(s.pc().Now(), before);
    for (const emulated::PortWrite& w : s.pc().PortLog()) EXPECT_EQ(w.port, 0x3C7);
    for (int e = 0; e < 256; ++e) {
        Rgb expected = e == 200 ? Rgb{22, 63, 8} : Varied(e);
        EXPECT_EQ(savedPalette[3 * e], expected.r) << e;
        EXPECT_EQ(savedPalette[3 * e + 1], expected.g) << e;
        EXPECT_EQ(savedPalette[3 * e + 2], expected.b) << e;
    }
}

// Each FadeOut step lowers every component above 0 by one, from what the DAC holds.
TEST(FadeOut, LowersEachComponentByOneAStepAndLeavesEntryZero) {
    host::Session s;
    LoadDac(s, Varied);
    s.pc().vga().SetDac(0, Rgb{40, 41, 42});
    s.pc().vga().SetDac(9, Rgb{63, 10, 0});
    s.Run([&] {
        s.pc().LogPorts(true);
        FadeOut();
    });
    std::vector<Step> steps = Steps(s.pc().PortLog());
    ASSERT_EQ(steps.size(), 64u);
    for (int k = 1; k <= 64; ++k) {
        std::vector<uint8_t> expected = {uint8_t(63 - (k < 63 ? k : 63)),
                                         uint8_t(k < 10 ? 10 - k : 0), 0};
        EXPECT_EQ(steps[k - 1].components[9], expected) << "step " << k;
    }
    EXPECT_EQ(s.pc().vga().Dac(0), (Rgb{40, 41, 42}));
    for (int e = 1; e < 256; ++e) EXPECT_EQ(s.pc().vga().Dac(uint8_t(e)), (Rgb{0, 0, 0})) << e;
}

TEST(FadeOut, OnABlackDacChangesNothingAndStillTakesSixtyFourRetraces) {
    host::Session s;
    LoadDac(s, [](int) { return Rgb{0, 0, 0}; });
    s.Run([&] {
        s.pc().LogPorts(true);
        FadeOut();
    });
    std::vector<Step> steps = Steps(s.pc().PortLog());
    ASSERT_EQ(steps.size(), 64u);
    for (Step& step : steps) {
        for (auto& [entry, written] : step.components) {
            EXPECT_EQ(written, (std::vector<uint8_t>{0, 0, 0})) << int(entry);
        }
    }
}

// What each operation leaves in the DAC, from a start DAC and a saved palette.
struct ResultCase {
    const char* name;
    Rgb (*saved)(int);
    Rgb (*start)(int);  // the DAC when the operations begin
    std::vector<Operation> operations;
    Rgb (*expected)(int);
};

Rgb Black(int) { return Rgb{0, 0, 0}; }
Rgb White(int) { return Rgb{63, 63, 63}; }
Rgb VariedButEntryZeroKept(int e) { return e == 0 ? Varied(0) : Black(e); }
// Brighter than Varied in red and blue, darker in green: only green comes up.
Rgb Mixed(int e) {
    Rgb v = Varied(e);
    return Rgb{uint8_t(v.r + 1 > 63 ? 63 : v.r + 1), 0, uint8_t(v.b + 1 > 63 ? 63 : v.b + 1)};
}
Rgb MixedFadedIn(int e) {
    Rgb m = Mixed(e);
    Rgb v = Varied(e);
    return Rgb{m.r > v.r ? m.r : v.r, v.g, m.b > v.b ? m.b : v.b};
}
// Entry 4 pulsed to white after the palette was saved: the fades start from the white.
Rgb Pulsed(int e) { return e == 4 ? White(e) : Varied(e); }

TABLE_TEST(Results, ResultCase);

TEST_P(Results, LeaveTheDacAsExpected) {
    const ResultCase& c = GetParam();
    host::Session s;
    LoadDac(s, c.saved);
    s.Run([&] {
        SavePalette();
        for (int e = 0; e < 256; ++e) {
            Rgb start = c.start(e);
            SetDacEntry(uint8_t(e), start.r, start.g, start.b);
        }
        for (Operation op : c.operations) Perform(op);
    });
    for (int e = 0; e < 256; ++e) EXPECT_EQ(s.pc().vga().Dac(uint8_t(e)), c.expected(e)) << e;
}

INSTANTIATE_TEST_SUITE_P(
    Fades, Results,
    testing::Values(
        ResultCase{
            "FadeOutKeepsEntryZero", Varied, Varied, {Operation::kFadeOut}, VariedButEntryZeroKept},
        ResultCase{"BlackOutBlacksEntryZeroToo",
                   Varied,
                   Varied,
                   {Operation::kFadeOut, Operation::kBlackOut},
                   Black},
        ResultCase{"FadeInRestoresTheSavedPaletteExactly",
                   Varied,
                   Varied,
                   {Operation::kFadeOut, Operation::kBlackOut, Operation::kFadeIn},
                   Varied},
        ResultCase{"FadeInFromBlackToWhite", White, Black, {Operation::kFadeIn}, White},
        ResultCase{
            "FadeInLeavesBrighterComponents", Varied, Mixed, {Operation::kFadeIn}, MixedFadedIn},
        ResultCase{"FadeInGoesToTheSavedValueNotThePulsedOne",
                   Varied,
                   Pulsed,
                   {Operation::kBlackOut, Operation::kFadeIn},
                   Varied},
        ResultCase{"FadeOutStartsFromThePulsedValue",
                   Varied,
                   Pulsed,
                   {Operation::kFadeOut},
                   VariedButEntryZeroKept},
        ResultCase{"FadeInAloneKeepsThePulsedWhite", Varied, Pulsed, {Operation::kFadeIn}, Pulsed}),
    [](const testing::TestParamInfo<ResultCase>& info) { return info.param.name; });

// The colours that every frame shows through a whole round of fades, from entries written with
// bytes whose upper two bits are set, as the requester writes some, and the palette saved.
struct Shown {
    std::vector<std::array<Rgb, 256>> frames;
    std::vector<uint8_t> saved;
};

Shown FadesOn(VgaAdapter::DacWidth width) {
    host::Session s;
    s.pc().vga().SetDacWidth(width);
    Shown shown;
    auto capture = [&] {
        std::array<Rgb, 256> dac;
        for (int e = 0; e < 256; ++e) dac[e] = s.pc().vga().Dac(uint8_t(e));
        shown.frames.push_back(dac);
    };
    s.pc().SetFrameListener([&](uint64_t) { capture(); });
    s.Run([&] {
        for (int e = 0; e < 256; ++e) {
            Rgb c = Varied(e);
            SetDacEntry(uint8_t(e), uint8_t(c.r + 64 * (e % 4)), uint8_t(c.g + 128), c.b);
        }
        SavePalette();
        FadeOut();
        BlackOut();
        FadeIn();
    });
    capture();
    shown.saved.assign(savedPalette, savedPalette + 768);
    return shown;
}

TEST(Fades, ShowTheSameFramesOnADacThatGivesBackEightBits) {
    Shown six = FadesOn(VgaAdapter::DacWidth::kSixBits);
    Shown eight = FadesOn(VgaAdapter::DacWidth::kEightBits);
    EXPECT_EQ(six.saved, eight.saved);
    ASSERT_EQ(six.frames.size(), eight.frames.size());
    for (size_t f = 0; f < six.frames.size(); ++f) {
        for (int e = 0; e < 256; ++e)
            ASSERT_EQ(six.frames[f][e], eight.frames[f][e]) << f << " " << e;
    }
    EXPECT_EQ(six.frames.back()[5], Varied(5));
}

// FadeOut from the pulse's white to black takes all 63 steps in entry 4: it starts from the DAC.
TEST(FadeOut, StartsFromTheCurrentValueNotTheSavedOne) {
    host::Session s;
    LoadDac(s, Black);
    s.Run([&] {
        SavePalette();
        SetDacEntry(4, 191, 191, 191);
        s.pc().LogPorts(true);
        FadeOut();
    });
    std::vector<Step> steps = Steps(s.pc().PortLog());
    ASSERT_EQ(steps.size(), 64u);
    EXPECT_EQ(steps[0].components[4], (std::vector<uint8_t>{62, 62, 62}));
    EXPECT_EQ(steps[61].components[4], (std::vector<uint8_t>{1, 1, 1}));
    EXPECT_EQ(steps[62].components[4], (std::vector<uint8_t>{0, 0, 0}));
}

}  // namespace
