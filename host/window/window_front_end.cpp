#include "host/window/window_front_end.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>

#include "host/common/key_event.h"
#include "machine/emulated/unfinished_files.h"

namespace host {
namespace {

using Clock = std::chrono::steady_clock;

volatile sig_atomic_t interrupted = 0;
void OnInterrupt(int) { interrupted = 1; }

uint32_t Pixel(const Rgb8& c) { return 0xFF000000u | uint32_t(c.r) << 16 | c.g << 8 | c.b; }

// The hang-up: the process ends as SIGHUP ends it, whatever the program was doing, and the
// files that it had not closed are removed. SDL closes the window first, unless the display is
// gone.
[[noreturn]] void HangUp(bool displayGone = false) {
    emulated::RemoveUnfinishedFiles();
    if (!displayGone) SDL_Quit();
    sigset_t hangUp;
    sigemptyset(&hangUp);
    sigaddset(&hangUp, SIGHUP);
    sigprocmask(SIG_UNBLOCK, &hangUp, nullptr);
    signal(SIGHUP, SIG_DFL);
    raise(SIGHUP);
    _exit(128 + SIGHUP);
}

// Xlib's end for a lost connection to the X server, its message and exit code 1, is a hang-up
// here, as a closed window is.
int OnDisplayLost(Display*) { HangUp(true); }

}  // namespace

WindowFrontEnd::WindowFrontEnd(emulated::Pc& pc) : RealClockRun(pc), painter_(Pixel) {}

WindowFrontEnd::~WindowFrontEnd() {
    if (window_) SDL_DestroyWindow(window_);
}

bool WindowFrontEnd::Open(const std::string& title, const uint8_t* iconRgba, int iconSide,
                          std::string* error) {
    // On X11 the window surface is an image in memory shared with the X server, which the
    // picture is scaled into; SDL would otherwise put an OpenGL texture behind it, and loading
    // OpenGL (with Mesa, LLVM) costs tens of megabytes, a dozen threads and most of a second
    // for a picture that is only copied. Wayland has no such surface: there SDL's texture is
    // the window surface.
    if (strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0) {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                               kSnapshotWidth, kSnapshotHeight,
                               SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_ || !SDL_GetWindowSurface(window_)) {
        *error = SDL_GetError();
        return false;
    }
    if (iconSide > 0) {
        SDL_Surface* icon =
            SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(iconRgba), iconSide, iconSide,
                                               32, 4 * iconSide, SDL_PIXELFORMAT_RGBA32);
        if (icon) SDL_SetWindowIcon(window_, icon);
        SDL_FreeSurface(icon);
    }
    SDL_ShowWindow(window_);
    if (strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0) XSetIOErrorHandler(OnDisplayLost);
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

void WindowFrontEnd::Draw(uint64_t frame, unsigned changed) {
    int first, end;
    painter_.Paint(pc_.vga(), frame, changed, &first, &end);
    if (first < end) Show(first, end);
}

void WindowFrontEnd::Show(int top, int bottom) {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) return;
    const bool fourByThree =
        (SDL_GetWindowFlags(window_) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED)) != 0;
    const PictureRect place = PlacePicture(surface->w, surface->h, fourByThree);
    if (surface != surface_ || place != scaler_.Place()) redraw_ = true;
    if (redraw_) {
        scaler_.SetPlace(place);
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));  // the border
        top = 0;
        bottom = kSnapshotHeight;
    }
    const SDL_PixelFormat& format = *surface->format;
    if (format.BytesPerPixel == 4 && format.Rmask == 0xFF0000 && format.Gmask == 0xFF00 &&
        format.Bmask == 0xFF) {
        // The picture's own dots: only the rows that show the picture's changed rows are
        // scaled, and only they go to the window.
        int first, end;
        scaler_.Scale(painter_.Pixels(), top, bottom, static_cast<uint8_t*>(surface->pixels),
                      surface->pitch, &first, &end);
        SDL_Rect rows = {place.x, first, place.width, end - first};
        if (redraw_) {
            SDL_UpdateWindowSurface(window_);
        } else if (first < end) {
            SDL_UpdateWindowSurfaceRects(window_, &rows, 1);
        }
    } else {
        // A display of another depth or order: SDL converts the dots as it scales them, the
        // same dots as the scaler's.
        SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormatFrom(
            painter_.Pixels(), kSnapshotWidth, kSnapshotHeight, 32,
            kSnapshotWidth * int(sizeof(uint32_t)), SDL_PIXELFORMAT_RGB888);
        SDL_Rect target = {place.x, place.y, place.width, place.height};
        if (picture) SDL_BlitScaled(picture, nullptr, surface, &target);
        SDL_FreeSurface(picture);
        SDL_UpdateWindowSurface(window_);
    }
    surface_ = surface;
    redraw_ = false;
}

void WindowFrontEnd::ToggleFullScreen() {
    bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    if (Drawn()) Show();
}

void WindowFrontEnd::Deliver() {
    DeliverKeys(typed_, pc_.keyboard());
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
        redraw_ = true;  // exposed, resized, maximised or restored: drawn anew
        if (Drawn()) Show();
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
    if (ended_ && outcome == Outcome::key) keyAfterEnd_ = true;
    Deliver();
    return outcome;
}

void WindowFrontEnd::WaitForEvents(TimePoint until) {
    const auto wait = std::max<int64_t>(
        0, std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count());
    // An event, or a signal (SIGINT) that ends the wait early.
    if (SDL_WaitEventTimeout(nullptr, int(wait)) != 0 || interrupted) HandleEvents();
}

void WindowFrontEnd::HoldUntilKey(const emulated::RealClock& clock) {
    ended_ = true;
    // The window's wait is the program that runs next: a key that the program left for it, in
    // the buffer or typed ahead, is its key.
    if (HandleEvents() == Outcome::key || pc_.keyboard().buffer().Available() ||
        pc_.keyboard().Queued() != 0) {
        return;
    }
    // The events are taken at each retrace, a key's press with its release: the window closes
    // once both have reached it.
    HoldUntil(clock, keyAfterEnd_, true);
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
