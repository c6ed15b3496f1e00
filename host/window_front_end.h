// The emulated PC shown in an SDL window: the frames that show something new drawn dot for dot
// as the VGA draws them (host/snapshot.h) into one streaming texture, and the keys typed into the
// window put into the keyboard as BIOS pairs.
//
// On the real clock the emulated time runs ahead of the real time, by up to
// RealClock::kMaxAhead, as in the terminal: the real time catches up for a frame that shows a
// change, so that a program's busy-waits on the retrace wake the process only when the screen
// changes. The sleeps end early for the window's events, which are taken then.
#pragma once

#include <stdint.h>

#include <chrono>
#include <string>
#include <vector>

#include "host/picture_place.h"
#include "host/snapshot.h"
#include "host/window_keys.h"
#include "machine/emulated/pc.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Rect;
union SDL_Event;

namespace host {

class WindowFrontEnd {
  public:
    using TimePoint = std::chrono::steady_clock::time_point;

    explicit WindowFrontEnd(emulated::Pc& pc);
    ~WindowFrontEnd();
    WindowFrontEnd(const WindowFrontEnd&) = delete;
    WindowFrontEnd& operator=(const WindowFrontEnd&) = delete;

    // Opens the window, 720x400 and titled; false, with SDL's reason in *error, when it cannot.
    bool Open(const std::string& title, std::string* error);
    void SetTitle(const std::string& title);

    // SIGINT as the Ctrl+Break key, as the terminal front end takes it.
    static void CatchInterrupts();

    // Whether keys typed into the window reach the PC (not while a key script types).
    void TakeKeys(bool take) { takeKeys_ = take; }

    // The frame listener on the virtual clock: draws what changed since the frame shown.
    void Present(uint64_t frame);
    // The frame listener on the real clock: a frame that shows something new is drawn at the
    // real time of its retrace, which clock gives.
    void PresentOnTime(const emulated::RealClock& clock, uint64_t frame);

    // The real clock's waiter: lets the emulated time run ahead; once the deadline is more than
    // RealClock::kMaxAhead away, handles the window's events until it and draws the frames
    // that change meanwhile (a blink). clock paces the frames.
    void WaitUntil(const emulated::RealClock& clock, TimePoint deadline);

    // At the program's end: the real time catches up with the emulated time, which ran ahead,
    // and the screen the program left is drawn.
    void CatchUp(const emulated::RealClock& clock);

    // After the program's end: shows the screen it left, its frames paced by clock (the cursor
    // blinks on), until a key is pressed or the window is closed.
    void HoldUntilKey(const emulated::RealClock& clock);

    // Shows the frame and handles the window's events until a line comes on standard input or
    // it ends (a test's signal to go on).
    void HoldUntilInput(uint64_t frame);

  private:
    enum class Outcome { none, key };

    // Handles one event. A close during the run is a hang-up: the process ends by SIGHUP.
    Outcome Handle(const SDL_Event& event);
    // Handles the events that came since the last call (and SIGINT).
    Outcome HandleEvents();
    // Sleeps until the time, handling the window's events (and SIGINT) as they come.
    void SleepUntil(TimePoint until);
    // Draws the frame into the texture and shows it, from its inputs that changed (bits of
    // FrameChange) since the frame shown.
    void Draw(uint64_t frame, unsigned changed);
    // The latest frame whose retrace has started by now, and when the next frame's starts.
    uint64_t DueFrame(const emulated::RealClock& clock, TimePoint now) const;
    TimePoint NextRetrace(const emulated::RealClock& clock) const;
    void Deliver();
    // Shows the texture; changed, when given, says which part of it changed since last shown.
    void Show(const SDL_Rect* changed = nullptr);
    void ToggleFullScreen();

    emulated::Pc& pc_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    bool software_ = false;         // SDL's own renderer, drawing on the processor
    FrameInputs inputs_ = {};       // what the frame shown was drawn from
    std::vector<CellDots> cells_;   // the frame being drawn; once drawn, the one shown
    std::vector<CellDots> shown_;   // the cells in the texture
    std::vector<uint32_t> pixels_;  // the picture, XRGB8888, 720x400
    bool drawn_ = false;            // shown_ and the texture hold a frame
    uint64_t presented_ = 0;        // the last frame presented
    bool takeKeys_ = true;
    bool ended_ = false;  // the program has ended: a close no longer hangs up
    WindowKeys keys_;
    std::vector<KeyEvent> typed_;
};

}  // namespace host
