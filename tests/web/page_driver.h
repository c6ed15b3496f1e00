// Runs a program's page (build/web/NAME.html) in Debian's headless Chromium and drives it as a
// person would, over the DevTools protocol on the pipe that Chromium opens for it: keys typed at
// the times of a key script on the real clock, text pasted, the page's buttons clicked, its
// downloads kept; or, for pictures of chosen frames, the key script given to the page itself,
// on the virtual clock, and the canvas shot at that frame.
//
// Each browser runs in a fresh folder with a profile of its own, and is stopped by its PID on
// every path; a wait that does not end in time throws.
#pragma once

#include <stdint.h>
#include <sys/types.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/dos/x_display.h"

namespace web {

using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;

// Chromium, headless, with the DevTools protocol on a pipe: commands in, their answers and the
// browser's events out.
class Browser {
  public:
    // Starts it with a window (and screen) of that size, in device pixels at one a CSS pixel.
    // Throws std::runtime_error when it does not start.
    explicit Browser(int width = 1024, int height = 768);
    ~Browser();
    Browser(const Browser&) = delete;
    Browser& operator=(const Browser&) = delete;

    // Sends the command (to the page of session, or to the browser) and gives its result; throws
    // std::runtime_error for an error answer, or none within the timeout.
    Json Call(const std::string& method, const Json& params = Json::object(),
              const std::string& session = "");
    // The next event of that method (of the page of session, or of any), from those that came
    // since the last look; throws std::runtime_error when none comes by the deadline.
    Json WaitForEvent(const std::string& method, Clock::time_point deadline,
                      const std::string& session = "");
    // The same from those read so far, without waiting: false when there is none.
    bool TakeEvent(const std::string& method, const std::string& session, Json* event);

    // Where the downloads go, each under its name.
    const std::filesystem::path& Downloads() const { return downloads_; }
    const std::filesystem::path& Work() const { return work_.Path(); }
    pid_t Pid() const { return pid_; }

  private:
    // Reads what the browser wrote, up to the deadline, and keeps the messages whole.
    void Read(Clock::time_point deadline);

    xdisplay::WorkFolder work_{"chromium-page"};
    std::filesystem::path downloads_;
    pid_t pid_ = 0;
    int toBrowser_ = -1, fromBrowser_ = -1;
    std::string pending_;  // bytes of a message not yet whole
    std::deque<Json> messages_;
    int nextId_ = 1;
};

// One tab of the browser with a page open in it.
class Page {
  public:
    // Opens the file at path with the query (already URL-encoded, "" for none) in a new tab of
    // its own, and waits until its program runs or has run. The script, if any, runs in the
    // page before the page's own.
    Page(Browser& browser, const std::string& path, const std::string& query = "",
         const std::string& script = "");
    ~Page();
    Page(const Page&) = delete;
    Page& operator=(const Page&) = delete;

    // Sends the command to the page; gives its result (Browser::Call).
    Json Call(const std::string& method, const Json& params = Json::object());
    // The page's script's value of the expression (a JSON value); throws for an exception.
    Json Evaluate(const std::string& expression);
    // The page's state ("running", "frame N", "ended N", "failed"), once it begins with prefix;
    // throws std::runtime_error, with the state and the page's text, when it does not in time.
    std::string WaitForState(const std::string& prefix, int timeoutSeconds = 30);
    // The text that the page shows below its screen: the program's standard output.
    std::string Output();

    // A shot of the canvas, wherever it is, at 720x400, written as a PNG file.
    void Shoot(const std::string& path);
    // Where the element (a CSS selector) is: x, y, width and height in CSS pixels.
    Json Place(const std::string& selector);
    // Types one key of a key script (host::ParseKeyScript) with the DevTools protocol's key
    // events, as a US keyboard types it: a character code without a key as Alt and the
    // keypad's digits, Ctrl+Break as Ctrl and Pause.
    void Type(uint16_t code, bool ctrlBreak);
    // Types the keys of a key script at their frames' times (70.086 a second) from now.
    void TypeScript(const std::string& keys);
    // Pastes text into the page, as the browser's paste command does.
    void Paste(const std::string& text);
    // Clicks the middle of the element with that id, with the mouse.
    void Click(const std::string& id);
    // The addresses that the page has asked for since it opened, its own first.
    std::vector<std::string> Requests();
    // Waits for the page's download of a file and gives its name and contents.
    std::pair<std::string, std::string> WaitForDownload(int timeoutSeconds = 30);

  private:
    void Key(const std::string& type, const Json& key, int modifiers);

    Browser& browser_;
    std::string target_;
    std::string session_;
};

}  // namespace web
