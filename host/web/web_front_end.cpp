#include "host/web/web_front_end.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

#include "host/common/key_event.h"
#include "host/common/picture_place.h"
#include "host/web/web_page.h"

namespace host {
namespace {

using Clock = std::chrono::steady_clock;

// A dot as the canvas takes it: its bytes red, green, blue and alpha in memory (WebAssembly
// keeps its words little-endian).
uint32_t Rgba(const Rgb8& c) { return 0xFF000000u | uint32_t(c.b) << 16 | c.g << 8 | c.r; }

}  // namespace

WebFrontEnd::WebFrontEnd(emulated::Pc& pc, std::string drive)
    : RealClockRun(pc), drive_(std::move(drive)), painter_(Rgba), known_(DriveFiles()) {
    page::SetPixels(reinterpret_cast<const uint8_t*>(painter_.Pixels()));
    Place();
}

void WebFrontEnd::PresentOnTime(const emulated::RealClock& clock, uint64_t frame) {
    OfferClosedFiles();
    RealClockRun::PresentOnTime(clock, frame);
}

void WebFrontEnd::Draw(uint64_t frame, unsigned changed) {
    int first, end;
    painter_.Paint(pc_.vga(), frame, changed, &first, &end);
    if (first < end) page::ShowRows(first, end - first);
}

void WebFrontEnd::Place() {
    const page::ScreenArea area = page::Area();
    const PictureRect place = PlacePicture(area.width, area.height, area.fullScreen);
    page::PlaceCanvas(place.x, place.y, place.width, place.height, !place.Whole());
}

void WebFrontEnd::Deliver() {
    DeliverKeys(typed_, pc_.keyboard());
    typed_.clear();
}

void WebFrontEnd::HandleEvents() {
    page::Event event;
    while (page::NextEvent(&event)) {
        const bool keys = !ended_;
        switch (event.kind) {
        case page::Event::kKeyDown:
            if (keys) keys_.KeyDown(event.code, event.text, event.modifiers, typed_);
            break;
        case page::Event::kKeyUp:
            if (keys) keys_.KeyUp(event.code, typed_);
            break;
        case page::Event::kPaste:
            if (keys) WebKeys::Paste(event.text, typed_);
            break;
        case page::Event::kCtrlBreak:
            if (keys) typed_.push_back(KeyEvent{true, 0});
            break;
        case page::Event::kRunAgain: runAgain_ = ended_; break;
        case page::Event::kResize: Place(); break;
        }
    }
    Deliver();
}

void WebFrontEnd::WaitForEvents(TimePoint until) {
    const double wait = std::chrono::duration<double, std::milli>(until - Clock::now()).count();
    page::Sleep(std::max(wait, 0.0));
    HandleEvents();
}

void WebFrontEnd::CatchUp(const emulated::RealClock& clock) {
    RealClockRun::CatchUp(clock);
    OfferClosedFiles();
}

void WebFrontEnd::HoldUntilRunAgain(const emulated::RealClock& clock) {
    ended_ = true;
    HoldUntil(clock, runAgain_);
}

std::map<std::string, std::string> WebFrontEnd::DriveFiles() const {
    // The drive holds only what the program wrote, in the page's memory: its request file of a
    // few kilobytes. A file written anew has another time stamp, to the second, or another node
    // (one put in the old one's place); one written in the same second, other contents.
    std::map<std::string, std::string> files;
    DIR* directory = opendir(drive_.c_str());
    if (directory == nullptr) return files;
    while (const dirent* entry = readdir(directory)) {
        const int file = openat(dirfd(directory), entry->d_name, O_RDONLY | O_NOFOLLOW);
        struct stat status;
        if (file >= 0 && fstat(file, &status) == 0 && S_ISREG(status.st_mode)) {
            std::string& state = files[entry->d_name];
            state = std::to_string(status.st_ino) + " " + std::to_string(status.st_mtime) + "\n";
            char buffer[4096];
            for (ssize_t n; (n = read(file, buffer, sizeof buffer)) > 0;)
                state.append(buffer, size_t(n));
        }
        if (file >= 0) close(file);
    }
    closedir(directory);
    return files;
}

void WebFrontEnd::OfferClosedFiles() {
    // The program writes a file from its create to its close without a wait, and only a wait
    // lets the page look: a file that changed while none is open has been closed.
    if (pc_.files().OpenFiles() != 0) return;
    std::map<std::string, std::string> files = DriveFiles();
    for (const auto& [name, state] : files) {
        auto known = known_.find(name);
        if (known == known_.end() || known->second != state) {
            page::OfferFile(drive_ + "/" + name, name);
        }
    }
    known_ = std::move(files);
}

}  // namespace host
