// The emulated PC shown in a web page: the frames that show something new drawn dot for dot as
// the VGA draws them (host/snapshot.h) into the page's canvas, the keys typed into the page put
// into the keyboard as BIOS pairs, and the files that the program writes offered for download.
//
// On the real clock the emulated time runs ahead of the real time, by up to
// RealClock::kMaxAhead, as in the terminal and the window: the real time catches up for a frame
// that shows a change, so that a program's busy-waits on the retrace wake the page only when the
// screen changes. The sleeps hand the browser its thread (host/web/web_page.h) and end early for
// the page's events, which are taken then.
#pragma once

#include <stdint.h>

#include <map>
#include <string>
#include <vector>

#include "host/common/frame_painter.h"
#include "host/common/real_clock_run.h"
#include "host/common/snapshot.h"
#include "host/web/web_keys.h"
#include "machine/emulated/pc.h"

namespace host {

class WebFrontEnd final : public RealClockRun {
  public:
    // The PC whose drive is the page's directory at drive.
    WebFrontEnd(emulated::Pc& pc, std::string drive);

    // The frame listener on the real clock: a frame that shows something new is drawn at the
    // real time of its retrace, which clock gives. A file that the program closed since is
    // offered for download.
    void PresentOnTime(const emulated::RealClock& clock, uint64_t frame);

    // At the program's end: the real time catches up with the emulated time, which ran ahead,
    // the screen the program left is drawn and the files it closed are offered.
    void CatchUp(const emulated::RealClock& clock);

    // After the program's end: shows the screen it left, its frames paced by clock (the cursor
    // blinks on), until the page's Run again button is pressed.
    void HoldUntilRunAgain(const emulated::RealClock& clock);

  private:
    // Takes the events that the page queued.
    void HandleEvents();
    // Hands the browser its thread until the time or the page's next event, and takes the
    // events.
    void WaitForEvents(TimePoint until) override;
    // Draws the frame into the pixels and shows the rows that changed, from its inputs that
    // changed (bits of FrameChange) since the frame shown.
    void Draw(uint64_t frame, unsigned changed) override;
    // Places the canvas in the page's screen area.
    void Place();
    // Hands the keys typed since the last look to the PC's keyboard.
    void Deliver();
    // Offers the files of the drive that are new or changed since the last look, once closed.
    void OfferClosedFiles();
    // The regular files of the drive, by name: their node, time stamp and contents.
    std::map<std::string, std::string> DriveFiles() const;

    const std::string drive_;
    FramePainter painter_;   // the picture, RGBA
    bool ended_ = false;     // the program has ended: keys no longer reach it
    bool runAgain_ = false;  // the Run again button was pressed after the end
    WebKeys keys_;
    std::vector<KeyEvent> typed_;
    std::map<std::string, std::string> known_;  // the drive's files at the last look
};

}  // namespace host
