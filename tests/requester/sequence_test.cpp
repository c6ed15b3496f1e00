// The requester from start to end on the emulated PC: each screen at its step, the DAC through
// every fade, the cursor and the font in each phase, the request file, the exit code, and the
// stops on an I/O error and on Ctrl+Break.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <vector>

#include "display/palette.h"
#include "host/common/session.h"
#include "machine/emulated/pc.h"
#include "machine/emulated/rom_font.h"
#include "machine/machine.h"
#include "requester/assets/assets.h"
#include "tests/support.h"

namespace {

using emulated::Rgb;

enum class Font { kRom, kRequester, kOther };

// What the adapter shows at the start of a frame's retrace, before the program's writes of that
// moment: a fade step made at frame f shows in the state of frame f + 1.
struct Shown {
    std::array<uint8_t, 4000> text;
    std::array<Rgb, 256> dac;
    Font font;
    uint16_t cursorType;  // as the program set it: CH << 8 | CL
    uint8_t cursorRow, cursorColumn, mode;
    std::array<Rgb, 256> saved;  // savedPalette
};

using Dac = std::array<Rgb, 256>;

// Frames as the frame listener records them: a DAC write made in the retrace of frame f shows
// from frame f + 1. A fade is kFadeSteps steps, one a retrace.
constexpr int kFadeSteps = 64;

// After a fade out that shows from frame `fade`: its black-out, with the next screen drawn in
// the dark, and the last step of the fade in that follows, where that screen is in.
constexpr uint64_t DarkAfter(uint64_t fade) { return fade + kFadeSteps; }
constexpr uint64_t InAfter(uint64_t fade) { return DarkAfter(fade) + kFadeSteps; }

// The start-up measures the clocks up to frame 11 (support::StartUpFrame), before that frame's
// retrace; its fade out shows from frame 12, the intro is drawn in the dark at frame 76 and is in
// at 140, where the pulse's first step shows too.
constexpr uint64_t kStartFadeOut = 12;
constexpr uint64_t kIntroDark = DarkAfter(kStartFadeOut);
constexpr uint64_t kIntroIn = InAfter(kStartFadeOut);

// The pulse's steps last three retraces: the first ends with the retrace of the frame after
// kIntroIn, each further one three frames later. The first step to end once a key has come
// ends the intro; the fade out's first step goes in at the next retrace and shows a frame later.
constexpr uint64_t kPulseStepFrames = 3;
uint64_t IntroFadeOutFor(uint64_t keyFrame) {
    uint64_t stepEnd = kIntroIn + 1;
    while (stepEnd < keyFrame) stepEnd += kPulseStepFrames;
    return stepEnd + 2;
}

Shown Capture(emulated::Pc& pc) {
    const emulated::VgaAdapter& vga = pc.vga();
    Shown s;
    memcpy(s.text.data(), vga.TextMemory(), 4000);
    for (int e = 0; e < 256; ++e) s.dac[e] = vga.Dac(uint8_t(e));
    s.font = memcmp(vga.Font(), requesterFont, 4096) == 0           ? Font::kRequester
             : memcmp(vga.Font(), emulated::romFont8x16, 4096) == 0 ? Font::kRom
                                                                    : Font::kOther;
    s.cursorType = pc.bios().CursorType();
    s.cursorRow = vga.cursorRow;
    s.cursorColumn = vga.cursorColumn;
    s.mode = vga.videoMode;
    for (int e = 0; e < 256; ++e) {
        s.saved[e] = Rgb{savedPalette[3 * e], savedPalette[3 * e + 1], savedPalette[3 * e + 2]};
    }
    return s;
}

bool Shows(const Shown& s, const uint8_t* image, size_t bytes) {
    return memcmp(s.text.data(), image, bytes) == 0;
}

std::vector<std::string> Lines(const std::string& file) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = file.find("\r\n", start)) != std::string::npos; start = end + 2) {
        lines.push_back(file.substr(start, end - start));
    }
    EXPECT_EQ(start, file.size()) << "the file ends in CR LF";
    return lines;
}

// The adapter's default palette, as mode 3 leaves it.
Dac DefaultDac() {
    Dac dac{};
    for (int e = 0; e < 64; ++e) dac[e] = emulated::VideoBios::DefaultDac(uint8_t(e));
    return dac;
}

// A whole run with every frame's state recorded.
struct RecordedRun {
    host::Session session;
    std::map<uint64_t, Shown> frames;
    Shown end;
    int code = -1;

    explicit RecordedRun(const std::string& keys,
                         std::function<void(emulated::Pc&)> setUp = nullptr) {
        if (setUp) setUp(session.pc());
        session.SetKeys(keys);
        emulated::Pc& pc = session.pc();
        session.pc().SetFrameListener([&](uint64_t f) { frames[f] = Capture(pc); });
        code = session.Run(ProgramEntry);
        end = Capture(pc);
    }
    const Shown& At(uint64_t frame) const {
        auto it = frames.find(frame);
        if (it == frames.end()) throw std::runtime_error("no frame " + std::to_string(frame));
        return it->second;
    }
    // The first frame from `from` on whose entry 7 is below `level`: where a fade out shows.
    uint64_t FadeOutShows(uint64_t from, uint8_t level) const {
        for (auto it = frames.lower_bound(from); it != frames.end(); ++it) {
            if (it->second.dac[7].r < level) return it->first;
        }
        throw std::runtime_error("no fade out after frame " + std::to_string(from));
    }
};

uint8_t Down(uint8_t c, int steps) { return uint8_t(std::max(0, c - steps)); }
uint8_t Up(uint8_t c, int steps) { return uint8_t(std::min<int>(c, steps)); }

// Fade-out steps, shown from frame `first` on (the step made at first - 1), from the DAC
// shown before them: entries 1 to 255 down by one a step, entry 0 untouched; then the
// black-out one retrace after the 64th step. Before the closing screen the mode set follows the
// 64th step at once, so only 63 steps show there.
void ExpectFadeOutAndBlackOut(const RecordedRun& run, uint64_t first, int shownSteps = kFadeSteps) {
    const Dac& from = run.At(first - 1).dac;
    for (int k = 1; k <= shownSteps; ++k) {
        const Dac& dac = run.At(first + k - 1).dac;
        ASSERT_EQ(dac[0], from[0]) << "step " << k;
        for (int e = 1; e < 256; ++e) {
            Rgb expected{Down(from[e].r, k), Down(from[e].g, k), Down(from[e].b, k)};
            ASSERT_EQ(dac[e], expected) << "step " << k << " entry " << e;
        }
    }
    if (shownSteps < kFadeSteps) return;
    for (const Rgb& c : run.At(DarkAfter(first)).dac) ASSERT_EQ(c, (Rgb{0, 0, 0}));
}

// 64 fade-in steps from black up to `saved`, shown from frame `first` on. The pulse may write
// entry 4 right after the last step.
void ExpectFadeIn(const Dac& dac64, const RecordedRun& run, uint64_t first, const Dac& saved,
                  bool pulseAfter) {
    for (int k = 1; k <= kFadeSteps; ++k) {
        const Dac& dac = k < kFadeSteps ? run.At(first + k - 1).dac : dac64;
        for (int e = 0; e < 256; ++e) {
            if (e == 4 && k == kFadeSteps && pulseAfter) continue;
            Rgb expected{Up(saved[e].r, k), Up(saved[e].g, k), Up(saved[e].b, k)};
            ASSERT_EQ(dac[e], expected) << "step " << k << " entry " << e;
        }
    }
}

// The DAC at program start in the runs below: entry 0 is not black, so that the fades show
// what they do with it.
void OddStartPalette(emulated::Pc& pc) {
    for (int e = 0; e < 256; ++e) {
        pc.vga().SetDac(uint8_t(e), Rgb{uint8_t(e % 64), uint8_t(63 - e % 64), uint8_t(e / 4)});
    }
    pc.vga().SetDac(0, Rgb{10, 20, 30});
}

// The palette that the start-up saved: the DAC before the first fade step, entries 4 and 5 set.
Dac StartDac(const RecordedRun& run) { return run.At(kStartFadeOut - 1).dac; }

// The normal run: a key ends the intro at frame 300, the handle is typed and Esc ends the form.
class WholeRun : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        run = new RecordedRun("@300 Space @500 \"abC\" Esc", OddStartPalette);
    }
    static void TearDownTestSuite() { delete run; }
    static RecordedRun* run;
};
RecordedRun* WholeRun::run = nullptr;

TEST_F(WholeRun, StartUpColoursAreSavedAndTheFoundScreenFadesToBlack) {
    const Shown& first = run->At(kStartFadeOut - 1);
    EXPECT_EQ(first.dac[4], (Rgb{22, 22, 22}));
    EXPECT_EQ(first.dac[5], (Rgb{50, 5, 8}));
    EXPECT_EQ(first.dac[0], (Rgb{10, 20, 30}));
    EXPECT_EQ(first.font, Font::kRom);
    // The palette is saved with the start-up colours in it, before the first fade step.
    EXPECT_EQ(first.saved, first.dac);
    ExpectFadeOutAndBlackOut(*run, kStartFadeOut);
}

TEST_F(WholeRun, IntroIsShownInTheDarkThenFadesInToTheStartPalette) {
    const Shown& dark = run->At(kIntroDark);
    EXPECT_TRUE(Shows(dark, introScreen, 4000));
    EXPECT_EQ(dark.font, Font::kRequester);
    EXPECT_EQ(dark.cursorType, 0x2304);
    ExpectFadeIn(run->At(kIntroIn).dac, *run, kIntroDark + 1, StartDac(*run), true);
    // The title breathes from the darkest grey up: the first pulse step writes 151.
    EXPECT_EQ(run->At(kIntroIn).dac[4], (Rgb{23, 23, 23}));
}

TEST_F(WholeRun, IntroWaitsWithOnlyEntryFourMovingUntilTheKey) {
    Dac start = StartDac(*run);
    uint64_t fade = run->FadeOutShows(kIntroIn, start[7].r);
    // The key at frame 300 is seen by the pulse step that ends at the retrace of frame 300.
    EXPECT_EQ(fade, IntroFadeOutFor(300));  // 302
    uint8_t level = 0;
    for (uint64_t f = kIntroIn; f < fade; ++f) {
        const Shown& s = run->At(f);
        ASSERT_TRUE(Shows(s, introScreen, 4000)) << f;
        ASSERT_EQ(s.cursorType, 0x2304) << f;
        for (int e = 0; e < 256; ++e) {
            if (e != 4) {
                ASSERT_EQ(s.dac[e], start[e]) << f << " entry " << e;
            }
        }
        level = std::max(level, s.dac[4].r);
    }
    EXPECT_EQ(level, 63);  // it went up to white (191 keeps 63)
}

TEST_F(WholeRun, FormIsShownInTheDarkThenFadesInWithTheCursorShown) {
    Dac start = StartDac(*run);
    uint64_t fade = run->FadeOutShows(kIntroIn, start[7].r);
    ExpectFadeOutAndBlackOut(*run, fade);
    const Shown& dark = run->At(DarkAfter(fade));
    EXPECT_TRUE(Shows(dark, formScreen, 4000));
    EXPECT_EQ(dark.font, Font::kRequester);
    EXPECT_EQ(dark.cursorType, 0x2304);
    ExpectFadeIn(run->At(InAfter(fade)).dac, *run, DarkAfter(fade) + 1, start, true);
    const Shown& form = run->At(InAfter(fade));
    EXPECT_TRUE(Shows(form, formScreen, 4000));
    EXPECT_EQ(form.cursorType, 0x0304);
    // The handle field's insertion point: column 11, row 14.
    EXPECT_EQ(form.cursorRow, 13);
    EXPECT_EQ(form.cursorColumn, 10);
}

TEST_F(WholeRun, AfterTheFormTheCursorIsHiddenAndTheFormFadesOut) {
    Dac start = StartDac(*run);
    uint64_t form = InAfter(run->FadeOutShows(kIntroIn, start[7].r));
    uint64_t fade = run->FadeOutShows(form, start[7].r);
    const Shown& before = run->At(fade - 1);
    EXPECT_EQ(before.cursorType, 0x2304);
    EXPECT_EQ(before.font, Font::kRequester);
    EXPECT_EQ(before.text[(13 * 80 + 10) * 2], 'A');
    EXPECT_EQ(before.text[(13 * 80 + 12) * 2], 'C');
    ExpectFadeOutAndBlackOut(*run, fade, kFadeSteps - 1);
    // The mode set follows the 64th step at once; the black-out comes a retrace later.
    const Shown& mode = run->At(fade + kFadeSteps - 1);
    EXPECT_EQ(mode.mode, 3);
    EXPECT_EQ(mode.font, Font::kRom);
    EXPECT_EQ(mode.cursorType, 0x0304);
    EXPECT_EQ(mode.dac, DefaultDac());
}

TEST_F(WholeRun, ClosingScreenFadesInToTheDefaultPaletteWithTheCursorBelowIt) {
    Dac start = StartDac(*run);
    uint64_t form = InAfter(run->FadeOutShows(kIntroIn, start[7].r));
    uint64_t dark = DarkAfter(run->FadeOutShows(form, start[7].r));
    for (const Rgb& c : run->At(dark).dac) ASSERT_EQ(c, (Rgb{0, 0, 0}));
    ExpectFadeIn(run->end.dac, *run, dark + 1, DefaultDac(), false);
    EXPECT_EQ(run->end.dac, DefaultDac());
    EXPECT_EQ(run->end.saved, DefaultDac());
    for (const Shown* s : std::vector<const Shown*>{&run->At(dark), &run->end}) {
        EXPECT_TRUE(Shows(*s, closingScreen, 1760));
        for (int i = 1760; i < 4000; i += 2) {
            ASSERT_EQ(s->text[i], ' ') << i;
            // Blanks in the console's colours: the widgets' colour 4 on the starting black.
            ASSERT_EQ(s->text[i + 1], 0x04) << i;
        }
        EXPECT_EQ(s->font, Font::kRom);
        EXPECT_EQ(s->cursorType, 0x0304);
        EXPECT_EQ(s->cursorRow, 12);
        EXPECT_EQ(s->cursorColumn, 0);
        EXPECT_EQ(s->mode, 3);
    }
    // The program ends with the last fade step: nothing is waited for after it.
    EXPECT_EQ(run->session.Frame(), dark + kFadeSteps - 1);
}

TEST_F(WholeRun, WritesTheRequestFileAndEndsWithZero) {
    EXPECT_EQ(run->code, 0);
    EXPECT_EQ(run->session.Output(), "");
    std::vector<std::string> lines = Lines(run->session.ReadFile("DALVEK.REQ"));
    ASSERT_GE(lines.size(), 17u);
    EXPECT_EQ(lines[16], "  handle [abC]");
}

// The key that ends the intro is taken whole, whatever it is: it reaches neither the handle
// field nor the form's end.
class IntroKey : public testing::TestWithParam<const char*> {};

TEST_P(IntroKey, NeverReachesTheForm) {
    RecordedRun run(std::string("@300 ") + GetParam() + " @500 \"abc\" Esc");
    EXPECT_EQ(run.code, 0);
    std::vector<std::string> lines = Lines(run.session.ReadFile("DALVEK.REQ"));
    ASSERT_GE(lines.size(), 17u);
    EXPECT_EQ(lines[16], "  handle [abc]");
}

INSTANTIATE_TEST_SUITE_P(Keys, IntroKey,
                         testing::Values("Space", "\"x\"", "Enter", "Esc", "Backspace", "Up",
                                         "Down", "F1", "Del", "#0", "#224"));

// A key that comes while the intro still fades in ends it after one pulse step of three
// retraces: the fade out starts at the retrace after them.
TEST(Intro, KeyDuringTheFadeInEndsTheIntroAfterOnePulseStep) {
    RecordedRun run("@100 Space @400 Esc");
    uint64_t fade = run.FadeOutShows(kIntroIn, run.At(kIntroIn - 1).dac[7].r);
    EXPECT_EQ(fade, IntroFadeOutFor(100));  // 143
    EXPECT_EQ(run.At(fade - 1).dac[4], (Rgb{23, 23, 23}));
    EXPECT_EQ(run.code, 0);
}

// Esc in the first field: the file is still written, with every field empty, and the closing
// screen still shown.
TEST(Form, EscInTheFirstFieldStillWritesTheFileAndShowsTheClosingScreen) {
    RecordedRun run("@300 Space @500 Esc");
    EXPECT_EQ(run.code, 0);
    std::vector<std::string> lines = Lines(run.session.ReadFile("DALVEK.REQ"));
    ASSERT_EQ(lines.size(), 40u);
    EXPECT_EQ(lines[16], "  handle []");
    EXPECT_EQ(lines[20], "  realname []");
    EXPECT_EQ(lines[21], "");
    EXPECT_EQ(lines[22], "");
    EXPECT_TRUE(Shows(run.end, closingScreen, 1760));
    EXPECT_EQ(run.end.dac, DefaultDac());
    EXPECT_EQ(run.end.cursorRow, 12);
    EXPECT_EQ(run.end.cursorColumn, 0);
}

// Whatever the display was at start, a normal end leaves mode 3, the ROM font, the default
// palette and the start-3, end-4 cursor.
struct StartDisplay {
    const char* name;
    uint8_t mode;
    uint8_t cursorStart, cursorEnd;
};

TABLE_TEST(StartDisplays, StartDisplay);

TEST_P(StartDisplays, NormalEndLeavesTheStandardTextMode) {
    const StartDisplay& d = GetParam();
    RecordedRun run("@300 Space @500 Esc", [&](emulated::Pc& pc) {
        OddStartPalette(pc);
        pc.bios().SetVideoMode(d.mode);
        memset(pc.vga().Font(), 0x55, 4096);
        pc.bios().SetCursorShape(d.cursorStart, d.cursorEnd);
    });
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.end.mode, 3);
    EXPECT_EQ(run.end.font, Font::kRom);
    EXPECT_EQ(run.end.dac, DefaultDac());
    EXPECT_EQ(run.end.cursorType, 0x0304);
}

INSTANTIATE_TEST_SUITE_P(Displays, StartDisplays,
                         testing::Values(StartDisplay{"TextMode3", 3, 6, 7},
                                         StartDisplay{"Graphics13h", 0x13, 6, 7},
                                         StartDisplay{"Monochrome7", 7, 0x20, 0},
                                         StartDisplay{"Text40Columns", 1, 0, 15}),
                         [](const testing::TestParamInfo<StartDisplay>& info) {
                             return info.param.name;
                         });

// A failed operation on the request file stops the program inside the writing, with the run
// time's report and the error number as exit code: no closing screen, the display as the form
// left it.
struct FileFailure {
    const char* name;
    emulated::FileFault fault;
    uint8_t code;
    const char* report;  // the start of the report, up to the location
};

TABLE_TEST(FileFailures, FileFailure);

TEST_P(FileFailures, StopTheProgramWithTheFormStillShown) {
    const FileFailure& c = GetParam();
    RecordedRun run("@300 Space @500 \"abc\" Esc",
                    [&](emulated::Pc& pc) { pc.files().AddFault(c.fault); });
    EXPECT_EQ(run.code, c.code);
    const std::string& out = run.session.Output();
    EXPECT_EQ(out.rfind(c.report, 0), 0u) << out;
    ASSERT_GE(out.size(), 2u);
    EXPECT_EQ(out.substr(out.size() - 3), ".\r\n");
    // The last frame shown before the stop is the form with the typed handle; the report went to
    // the screen at the cursor, and nothing else changed: font, cursor shape, palette.
    const Shown& last = run.frames.rbegin()->second;
    EXPECT_EQ(run.end.font, Font::kRequester);
    EXPECT_EQ(run.end.cursorType, 0x2304);
    EXPECT_EQ(run.end.dac, last.dac);
    EXPECT_NE(run.end.dac[4], (Rgb{22, 22, 22}));  // as the last pulse step left it
    for (int i = 0; i < 4000; i += 2) {
        int row = i / 160;
        if (row == last.cursorRow || row == last.cursorRow + 1) continue;  // the report's rows
        ASSERT_EQ(run.end.text[i], last.text[i]) << "row " << row + 1;
    }
    EXPECT_EQ(run.end.text[(13 * 80 + 10) * 2], 'A');
    EXPECT_EQ(run.session.Frame(), run.frames.rbegin()->first) << "no fade after the stop";
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FileFailures,
    testing::Values(FileFailure{"CreateAccessDenied",
                                emulated::FileFault::Refuse(emulated::FileCall::kCreate, 1, 5), 5,
                                "Runtime error 005 at "},
                    FileFailure{"CreatePathNotFound",
                                emulated::FileFault::Refuse(emulated::FileCall::kCreate, 1, 3), 3,
                                "Runtime error 003 at "},
                    FileFailure{"DiskFull", emulated::FileFault::ShortWrite(1, 10), 101,
                                "Runtime error 101 at "},
                    FileFailure{"CloseRefused",
                                emulated::FileFault::Refuse(emulated::FileCall::kClose, 1, 6), 6,
                                "Runtime error 006 at "},
                    FileFailure{"WriteProtected",
                                emulated::FileFault::Device(emulated::FileCall::kCreate, 1, 0), 150,
                                "Runtime error 150 at "}),
    [](const testing::TestParamInfo<FileFailure>& info) { return info.param.name; });

// A read-only request file from an earlier run: the create is refused and the file kept.
TEST(FileFailures, ReadOnlyRequestFileIsLeftAsItWas) {
    host::Session s;
    std::string path = s.Directory() + "/DALVEK.REQ";
    FILE* f = fopen(path.c_str(), "wb");
    fputs("earlier", f);
    fclose(f);
    chmod(path.c_str(), 0444);
    s.SetKeys("@300 Space @500 Esc");
    EXPECT_EQ(s.Run(ProgramEntry), 5);
    EXPECT_EQ(s.ReadFile("DALVEK.REQ"), "earlier");
    EXPECT_EQ(s.Output().rfind("Runtime error 005 at ", 0), 0u);
}

// Ctrl+Break stops the program with "^C" at the cursor and exit code 255, at the next key read,
// console write or program end; nothing of the sequence runs after it.
struct Break {
    const char* name;
    const char* keys;
    bool fileWritten;
    const uint8_t* screen;  // rows 1 to 11 of it, where neither the typing nor "^C" go
    bool closing;
    Font font;
    uint16_t cursorType;
};

TABLE_TEST(Breaks, Break);

TEST_P(Breaks, StopWithExitCode255) {
    const Break& c = GetParam();
    RecordedRun run(c.keys);
    EXPECT_EQ(run.code, 255);
    // The program's own exit: DOS, which acts on the BIOS's break flag, found it cleared.
    EXPECT_EQ(run.session.pc().LastTermination(), emulated::Termination::kNormal);
    bool written = true;
    try {
        run.session.ReadFile("DALVEK.REQ");
    } catch (const std::runtime_error&) {
        written = false;
    }
    EXPECT_EQ(written, c.fileWritten);
    EXPECT_EQ(run.end.font, c.font);
    EXPECT_EQ(run.end.cursorType, c.cursorType);
    // "^C" where the console's cursor stood, then a line end: on the closing screen that is
    // column 1 of row 13.
    const Shown& last = run.frames.rbegin()->second;
    size_t at = c.closing ? 12 * 160 : (last.cursorRow * 80 + last.cursorColumn) * 2;
    EXPECT_EQ(run.end.text[at], '^');
    EXPECT_EQ(run.end.text[at + 2], 'C');
    std::vector<uint8_t> text(run.end.text.begin(), run.end.text.end());
    memcpy(&text[at], &last.text[at], 4);
    EXPECT_EQ(memcmp(text.data(), c.screen, 1760), 0);
    if (c.closing) {
        EXPECT_EQ(run.end.dac, DefaultDac());
    }
}

INSTANTIATE_TEST_SUITE_P(Points, Breaks,
                         testing::Values(Break{"AtTheIntro", "@300 CtrlBreak", false, introScreen,
                                               false, Font::kRequester, 0x2304},
                                         Break{"WhileTheIntroFadesIn", "@100 CtrlBreak", false,
                                               introScreen, false, Font::kRequester, 0x2304},
                                         Break{"InTheForm", "@300 Space @500 \"ab\" CtrlBreak",
                                               false, formScreen, false, Font::kRequester, 0x0304},
                                         Break{"AfterTheForm", "@300 Space @500 Esc +20 CtrlBreak",
                                               true, closingScreen, true, Font::kRom, 0x0304}),
                         [](const testing::TestParamInfo<Break>& info) { return info.param.name; });

// On an adapter whose DAC gives back all eight bits written, where the start-up writes entry 5
// as (50, 5, 200), every frame shows what a VGA shows, and the palette saved is the same.
TEST(WholeRunOnAnEightBitDac, ShowsEveryFrameAsAVga) {
    const char* keys = "@300 Space @500 \"abC\" Esc";
    RecordedRun vga(keys, OddStartPalette);
    RecordedRun eight(keys, [](emulated::Pc& pc) {
        OddStartPalette(pc);
        pc.vga().SetDacWidth(emulated::VgaAdapter::DacWidth::kEightBits);
    });
    ASSERT_EQ(vga.frames.size(), eight.frames.size());
    for (const auto& [frame, shown] : vga.frames) {
        const Shown& other = eight.At(frame);
        ASSERT_EQ(shown.dac, other.dac) << "frame " << frame;
        ASSERT_EQ(shown.saved, other.saved) << "frame " << frame;
        ASSERT_EQ(shown.text, other.text) << "frame " << frame;
    }
    EXPECT_EQ(eight.At(kStartFadeOut - 1).saved[5], (Rgb{50, 5, 8}));
    EXPECT_EQ(eight.code, 0);
}

}  // namespace
