// The emulated PC shown in an SDL window: the frames that show something new drawn dot for dot
// as the VGA draws them (host/snapshot.h) and scaled nearest-neighbour into the window's own
// surface, drawn on the processor (no OpenGL), and the keys typed into the window put into the
// keyboard as BIOS words.
//
// On the real clock the emulated time runs ahead of the real time, by up to
// RealClock::kMaxAhead, as in the terminal: the real time catches up for a frame that shows a
// change, so that a program's busy-waits on the retrace wake the process only when the screen
// changes. The sleeps end early for the window's events, which are taken then.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "host/common/frame_painter.h"
#include "host/common/picture_place.h"
#include "host/common/real_clock_run.h"
#include "host/common/snapshot.h"
#include "host/window/window_keys.h"
#include "machine/emulated/pc.h"

struct SDL_Window;
struct SDL_Surface;
union SDL_Event;

namespace host {

class WindowFrontEnd final : public RealClockRun {
  public:
    explicit WindowFrontEnd(emulated::Pc& pc);
    ~WindowFrontEnd() override;
    WindowFrontEnd(const WindowFrontEnd&) = delete;
    WindowFrontEnd& operator=(const WindowFrontEnd&) = delete;

    // Opens the window, 720x400, titled, with the icon (iconSide x iconSide dots of RGBA, none
    // when iconSide is 0); false, with SDL's reason in *error, when it cannot.
    bool Open(const std::string& title, const uint8_t* iconRgba, int iconSide, std::string* error);
    void SetTitle(const std::string& title);

    // SIGINT as the Ctrl+Break key, as the terminal front end takes it.
    static void CatchInterrupts();

    // Whether keys typed into the window reach the PC (not while a key script types).
    void TakeKeys(bool take) { takeKeys_ = take; }

    // After the program's end: shows the screen it left, its frames paced by clock (the cursor
    // blinks on), until a key is pressed or the window is closed. A key that the program left
    // in the keyboard (the info screen's) is that key: the window closes at once.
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
    // Waits until the time or the window's next event (or SIGINT), and handles the events.
    void WaitForEvents(TimePoint until) override;
    // Draws the frame into the picture and shows it, from its inputs that changed (bits of
    // FrameChange) since the frame shown.
    void Draw(uint64_t frame, unsigned changed) override;
    void Deliver();
    // Shows the picture in the window; the picture's rows top to bottom - 1 changed since it
    // was last shown (all of them by default). The whole window is drawn anew when its size,
    // place or surface changed.
    void Show(int top = 0, int bottom = kSnapshotHeight);
    void ToggleFullScreen();

    SDL_Window* window_ = nullptr;
    FramePainter painter_;            // the picture, XRGB8888
    PictureScaler scaler_;            // the picture's place in the window surface
    SDL_Surface* surface_ = nullptr;  // the window surface that the picture was last drawn on
    bool redraw_ = true;              // the window surface is to be drawn whole
    bool takeKeys_ = true;
    bool ended_ = false;        // the program has ended: a close no longer hangs up
    bool keyAfterEnd_ = false;  // a key was pressed, or the window closed, after the end
    WindowKeys keys_;
    std::vector<KeyEvent> typed_;
};

}  // namespace host
