// A program on the emulated PC in a web page, on the browser's clock.
//
//   NAME.html                                  the program on the real clock, typed into in the
//   page NAME.html?key-script=SCRIPT&pause-at=FRAME   for tests (also pause-at=end)
//
// The program's drive, where the request file goes, is a directory in the page's memory: a file
// that the program closes there is offered for download, and stays for the next run, which the
// page's Run again button starts once the program has ended. At the end the page shows the
// program's standard output (the run time's error report, "^C") and its exit code.
//
// For tests, with a key script (URL-encoded) the program runs on the virtual clock, typed by
// the script alone, and the page holds the start of that frame's retrace (or the end), drawn at
// scale 1 in its top left corner, and goes no further. The page's state says where it is:
// "running", "frame N", "ended N" (the exit code) or "failed", with what went wrong: a bad
// address, or a key script that runs out while the program waits.
#include <sys/stat.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "host/common/cp437.h"
#include "host/common/run_options.h"
#include "host/common/session.h"
#include "host/common/utf8.h"
#include "host/web/web_front_end.h"
#include "host/web/web_page.h"
#include "machine/emulated/pc.h"
#include "machine/machine.h"

namespace {

constexpr char kDrive[] = "/drive";

// Thrown at the frame that the page holds: the run goes no further.
struct Held {};

// The program's standard output as the page shows it: each character as code page 437 draws
// it, CR LF as a line end.
std::string OutputText(const std::string& output) {
    std::string text;
    for (const char byte : output) {
        if (byte == '\r' || byte == '\n') {
            if (byte == '\n') text += '\n';
            continue;
        }
        char utf8[4];
        text.append(utf8, host::AppendUtf8(utf8, host::GlyphCharacter(uint8_t(byte))));
    }
    return text;
}

void RunOnTheRealClock() {
    auto clock = std::make_unique<emulated::RealClock>();
    emulated::RealClock* realClock = clock.get();
    emulated::Pc pc(std::move(clock), kDrive);
    host::WebFrontEnd frontEnd(pc, kDrive);
    realClock->SetWaiter([&](auto deadline) { frontEnd.WaitUntil(*realClock, deadline); });
    pc.SetFrameListener([&](uint64_t frame) { frontEnd.PresentOnTime(*realClock, frame); });
    frontEnd.Present(pc.Frame());
    host::page::SayState("running", "");
    const int code = pc.Run(ProgramEntry);
    frontEnd.CatchUp(*realClock);
    host::page::SayState("ended " + std::to_string(code), OutputText(pc.files().Output()));
    frontEnd.HoldUntilRunAgain(*realClock);
}

void RunScripted(const std::string& keyScript, bool paused, const std::string& pauseAt) {
    const bool atEnd = !paused || pauseAt == "end";
    const uint64_t frame = atEnd ? 0 : host::FrameNumber(pauseAt, "pause-at");
    host::Session session(kDrive);
    session.SetKeys(keyScript);
    // Typed by the script alone: the page's events are never taken. The page's screen area is
    // the picture's size (host/web/page.html).
    host::WebFrontEnd frontEnd(session.pc(), kDrive);
    if (!atEnd) {
        session.AtFrame(frame, [&frontEnd, frame] {
            frontEnd.Present(frame);
            host::page::SayState("frame " + std::to_string(frame), "");
            throw Held{};
        });
    }
    host::page::SayState("running", "");
    try {
        const int code = session.Run(ProgramEntry);
        frontEnd.Present(session.Frame());
        host::page::SayState("ended " + std::to_string(code), OutputText(session.Output()));
    } catch (const Held&) {}
}

}  // namespace

int main() {
    mkdir(kDrive, 0777);
    std::string keyScript, pauseAt;
    const bool scripted = host::page::QueryValue("key-script", &keyScript);
    const bool paused = host::page::QueryValue("pause-at", &pauseAt);
    if (!scripted && !paused) {
        for (;;) RunOnTheRealClock();
    }
    try {
        if (!scripted) throw host::OptionError("pause-at needs a key script");
        RunScripted(keyScript, paused, pauseAt);
    } catch (const std::exception& error) {  // a bad address or key script, a script spent
        host::page::SayState("failed", error.what());
    }
    return 0;
}
