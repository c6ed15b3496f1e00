#include "host/window_front_end.h"

#include <SDL.h>
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

namespace host {
namespace {

using Clock = std::chrono::steady_clock;

volatile sig_atomic_t interrupted = 0;
void OnInterrupt(int) { interrupted = 1; }

uint32_t Pixel(const Rgb8& c) { return 0xFF000000u | uint32_t(c.r) << 16 | c.g << 8 | c.b; }

// The hang-up: the process ends as SIGHUP ends it, whatever the program was doing.
[[noreturn]] void HangUp() {
    SDL_Quit();
    sigset_t hangUp;
    sigemptyset(&hangUp);
    sigaddset(&hangUp, SIGHUP);
    sigprocmask(SIG_UNBLOCK, &hangUp, nullptr);
    signal(SIGHUP, SIG_DFL);
    raise(SIGHUP);
    _exit(128 + SIGHUP);
}

// Whether the renderer just made draws through an OpenGL that rasterises on the processor
// (Mesa's llvmpipe, softpipe or swrast), its context still current.
bool RastersOnTheProcessor() {
    using GetString = const unsigned char* (*)(unsigned name);
    const unsigned kGlRenderer = 0x1F01;
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name =
        getString && SDL_GL_GetCurrentContext() ? getString(kGlRenderer) : nullptr;
    if (!name) return false;
    std::string renderer = reinterpret_cast<const char*>(name);
    for (const char* software : {"llvmpipe", "softpipe", "swrast"}) {
        if (renderer.find(software) != std::string::npos) return true;
    }
    return false;
}

}  // namespace

WindowFrontEnd::WindowFrontEnd(emulated::Pc& pc)
    : pc_(pc), cells_(kCells), shown_(kCells), pixels_(size_t(kSnapshotWidth) * kSnapshotHeight) {}

WindowFrontEnd::~WindowFrontEnd() {
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
}

bool WindowFrontEnd::Open(const std::string& title, std::string* error) {
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                               kSnapshotWidth, kSnapshotHeight,
                               SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (renderer_ && !SDL_GetHint(SDL_HINT_RENDER_DRIVER) && RastersOnTheProcessor()) {
        // OpenGL without a graphics processor (a virtual machine, a virtual X server) costs a
        // fifth of a core and a dozen threads for what SDL's own renderer, drawing into the
        // X server's shared memory, does for a small fraction of that.
        SDL_DestroyRenderer(renderer_);
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (renderer_) {
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                     kSnapshotWidth, kSnapshotHeight);
    }
    if (renderer_) {
        SDL_RendererInfo info;
        software_ =
            SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
    }
    if (!texture_) {
        *error = SDL_GetError();
        return false;
    }
    // Shown once its renderer is made: an OpenGL renderer makes the window anew, and the one
    // the renderer draws on is the only one that appears.
    SDL_ShowWindow(window_);
    return true;
}

void WindowFrontEnd::SetTitle(const std::string& title) {
    SDL_SetWindowTitle(window_, title.c_str());
}

void WindowFrontEnd::CatchInterrupts() {
    struct sigaction action = {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
}

void WindowFrontEnd::Present(uint64_t frame) {
    // The PC's clock may lag the real time that this front end has drawn a frame by: its
    // frame listener then names a frame already drawn, whose blink phase stays.
    if (frame > presented_) presented_ = frame;
    frame = presented_;
    const unsigned changed = TakeFrameInputs(pc_.vga(), frame, &inputs_);
    if (drawn_ && changed == 0) return;
    Draw(frame, changed);
}

void WindowFrontEnd::PresentOnTime(const emulated::RealClock& clock, uint64_t frame) {
    if (frame <= presented_) return;  // drawn already, while the PC's clock lagged
    const unsigned changed = TakeFrameInputs(pc_.vga(), frame, &inputs_);
    presented_ = frame;
    if (drawn_ && changed == 0) return;
    SleepUntil(clock.RealTime(emulated::VgaAdapter::RetraceStartOfFrame(frame)));
    Draw(frame, changed);
}

void WindowFrontEnd::Draw(uint64_t frame, unsigned changed) {
    // cells_ holds the frame shown: a fade or the pulse only recolours it, and then only the
    // cells' colours can differ from those shown.
    const bool recoloured = drawn_ && changed == kColoursChanged;
    if (recoloured) {
        RecolourCells(pc_.vga(), cells_.data());
    } else {
        DrawCells(pc_.vga(), frame, cells_.data());
    }
    int top = kRows, bottom = -1;  // the rows of cells that changed
    for (int cell = 0; cell < kCells; ++cell) {
        const CellDots& dots = cells_[size_t(cell)];
        const CellDots& shown = shown_[size_t(cell)];
        if (recoloured ? dots.foreground == shown.foreground && dots.background == shown.background
                       : drawn_ && dots == shown) {
            continue;
        }
        shown_[size_t(cell)] = dots;
        int row = cell / kColumns;
        top = std::min(top, row);
        bottom = std::max(bottom, row);
        const uint32_t fg = Pixel(dots.foreground), bg = Pixel(dots.background);
        uint32_t* p =
            &pixels_[size_t(row * kCellHeight * kSnapshotWidth + cell % kColumns * kCellWidth)];
        for (int line = 0; line < kCellHeight; ++line, p += kSnapshotWidth) {
            for (int dot = 0; dot < kCellWidth; ++dot) {
                p[dot] = dots.lines[line] & (0x100 >> dot) ? fg : bg;
            }
        }
    }
    drawn_ = true;
    if (bottom < 0) return;
    SDL_Rect rows = {0, top * kCellHeight, kSnapshotWidth, (bottom - top + 1) * kCellHeight};
    SDL_UpdateTexture(texture_, &rows, &pixels_[size_t(rows.y * kSnapshotWidth)],
                      kSnapshotWidth * int(sizeof(uint32_t)));
    Show(&rows);
}

void WindowFrontEnd::Show(const SDL_Rect* changed) {
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    bool fourByThree =
        (SDL_GetWindowFlags(window_) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED)) != 0;
    PictureRect place = PlacePicture(width, height, fourByThree);
    // Whole multiples keep every dot square and sharp; any other size is smoothed.
    SDL_SetTextureScaleMode(texture_, place.Whole() ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    SDL_Rect target = {place.x, place.y, place.width, place.height};
    if (place.width != width || place.height != height) {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);  // the border round the picture
        SDL_RenderClear(renderer_);
    }
    if (software_ && changed && place.width == kSnapshotWidth && place.height == kSnapshotHeight &&
        width == kSnapshotWidth && height == kSnapshotHeight) {
        // SDL's own renderer draws into the window's surface, which keeps what it holds: at the
        // picture's size only the rows that changed are drawn, and only they go to the window.
        SDL_RenderCopy(renderer_, texture_, changed, changed);
        SDL_RenderFlush(renderer_);
        SDL_UpdateWindowSurfaceRects(window_, changed, 1);
        return;
    }
    SDL_RenderCopy(renderer_, texture_, nullptr, &target);
    SDL_RenderPresent(renderer_);
}

void WindowFrontEnd::ToggleFullScreen() {
    bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    if (drawn_) Show();
}

void WindowFrontEnd::Deliver() {
    for (const KeyEvent& key : typed_) {
        if (key.ctrlBreak) {
            pc_.keyboard().PressCtrlBreak();
        } else {
            // Behind the keys that wait: typed faster than the program reads them, none is lost.
            pc_.keyboard().Type(uint16_t(key.scan << 8 | key.character));
        }
    }
    typed_.clear();
}

WindowFrontEnd::Outcome WindowFrontEnd::Handle(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT:
        if (!ended_) HangUp();
        return Outcome::key;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
            if (!ended_) HangUp();
            return Outcome::key;
        }
        if (drawn_) Show();  // exposed, resized, maximised or restored: drawn anew
        return Outcome::none;
    case SDL_KEYDOWN:
        if (event.key.keysym.scancode == SDL_SCANCODE_F11) {
            if (!event.key.repeat) ToggleFullScreen();
            return Outcome::none;
        }
        if (ended_) return event.key.repeat ? Outcome::none : Outcome::key;
        if (takeKeys_) keys_.KeyDown(event.key.keysym.scancode, event.key.keysym.mod, typed_);
        return Outcome::none;
    case SDL_KEYUP:
        if (takeKeys_ && !ended_) keys_.KeyUp(event.key.keysym.scancode, typed_);
        return Outcome::none;
    case SDL_TEXTINPUT:
        if (takeKeys_ && !ended_) keys_.Text(event.text.text, typed_);
        return Outcome::none;
    default: return Outcome::none;
    }
}

WindowFrontEnd::Outcome WindowFrontEnd::HandleEvents() {
    if (interrupted) {
        interrupted = 0;
        pc_.keyboard().PressCtrlBreak();
    }
    SDL_PumpEvents();
    SDL_Event event;
    Outcome outcome = Outcome::none;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
        if (Handle(event) == Outcome::key) outcome = Outcome::key;
    }
    Deliver();
    return outcome;
}

WindowFrontEnd::TimePoint WindowFrontEnd::NextRetrace(const emulated::RealClock& clock) const {
    return clock.RealTime(emulated::VgaAdapter::RetraceStartOfFrame(presented_ + 1));
}

uint64_t WindowFrontEnd::DueFrame(const emulated::RealClock& clock, TimePoint now) const {
    uint64_t frame = presented_;
    while (clock.RealTime(emulated::VgaAdapter::RetraceStartOfFrame(frame + 1)) <= now) ++frame;
    return frame;
}

void WindowFrontEnd::SleepUntil(TimePoint until) {
    for (TimePoint now = Clock::now(); now < until; now = Clock::now()) {
        auto wait = std::chrono::ceil<std::chrono::milliseconds>(until - now).count();
        // An event, or a signal (SIGINT) that ends the wait early.
        if (SDL_WaitEventTimeout(nullptr, int(wait)) != 0 || interrupted) HandleEvents();
    }
}

void WindowFrontEnd::WaitUntil(const emulated::RealClock& clock, TimePoint deadline) {
    if (deadline - Clock::now() <= emulated::RealClock::kMaxAhead) return;
    // A long wait (a delay, a key wait): while the PC waits, only a blink changes the screen,
    // which is drawn at the start of its frame's retrace.
    for (;;) {
        TimePoint now = Clock::now();
        if (uint64_t frame = DueFrame(clock, now); frame != presented_) {
            Present(frame);
            continue;
        }
        if (now >= deadline) return;
        TimePoint wake = deadline;
        const uint64_t blink = NextBlinkChange(presented_, pc_.vga().CursorVisible(),
                                               AnyBlinking(pc_.vga().TextMemory()));
        if (blink != 0) {
            wake = std::min(wake, clock.RealTime(emulated::VgaAdapter::RetraceStartOfFrame(blink)));
        }
        SleepUntil(wake);
    }
}

void WindowFrontEnd::CatchUp(const emulated::RealClock& clock) {
    SleepUntil(clock.RealTime(pc_.Now()));
    Present(pc_.Frame());
}

void WindowFrontEnd::HoldUntilKey(const emulated::RealClock& clock) {
    ended_ = true;
    for (;;) {
        if (uint64_t frame = DueFrame(clock, Clock::now()); frame != presented_) {
            if (HandleEvents() == Outcome::key) return;
            Present(frame);
            continue;
        }
        std::this_thread::sleep_until(NextRetrace(clock));
    }
}

void WindowFrontEnd::HoldUntilInput(uint64_t frame) {
    Present(frame);
    for (;;) {
        HandleEvents();
        struct pollfd input = {STDIN_FILENO, POLLIN, 0};
        if (poll(&input, 1, 20) <= 0) continue;
        char byte;
        ssize_t n;
        while ((n = read(STDIN_FILENO, &byte, 1)) < 0 && errno == EINTR) {}
        if (n <= 0 || byte == '\n') return;
    }
}

}  // namespace host
