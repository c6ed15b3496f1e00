/*
 * Drives pages in a headless Chromium over the DevTools protocol. Browser starts the process and
 * talks to it through two pipes: Call writes a command and reads until its answer comes, while
 * whatever else arrives waits in messages_ for TakeEvent or WaitForEvent. Page opens a tab,
 * attaches a session to it and sends its commands through Browser::Call under that session's id.
 * State, output and positions are read by evaluating JavaScript; keys and clicks go in as input
 * events. Trouble is reported by exceptions, and a Page must not outlive its Browser.
 */
#include "tests/web/page_driver.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <thread>

#include "host/common/bios_keys.h"
#include "host/common/key_script.h"

namespace web {
namespace {

namespace fs = std::filesystem;

// About 70.09 frames a second, the VGA text mode's dot clock over its dots per frame. TypeScript
// turns script frames into time with it: frame 100 falls about 1.427 seconds after the start.
constexpr double kFramesPerSecond = 25175000.0 / (800 * 449);
constexpr auto kCallTimeout = std::chrono::seconds(30);

std::runtime_error Failure(const std::string& what) {
    return std::runtime_error("page run: " + what);
}

// Each digit adds 6 bits, and a byte is taken from the top as soon as 8 are waiting. For "TWFu", T
// and W (19 and 22) make 12 bits; the upper 8 are 77, 'M', and 4 stay for the next byte. Old bits
// shifted out of the unsigned are already used.
std::string Base64Decode(const std::string& text) {
    std::string bytes;
    unsigned bits = 0, count = 0;
    for (char c : text) {
        const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        // strchr also finds the terminating zero, so a zero character would pass as digit 64
        // without this check.
        const char* digit = c != '\0' ? strchr(digits, c) : nullptr;
        if (digit == nullptr) continue;  // padding
        bits = bits << 6 | unsigned(digit - digits);
        count += 6;
        if (count >= 8) {
            count -= 8;
            bytes += char((bits >> count) & 0xFF);
        }
    }
    return bytes;
}

// A key as the DevTools protocol's key events give it: KeyboardEvent.code, .key (for a key
// that types a character, the character of the US layout without Shift) and keyCode.
struct DevToolsKey {
    std::string code;
    std::string key;
    int keyCode;
};

// The US keyboard's keys that the key table names (host/bios_keys.h), by that name.
DevToolsKey KeyOf(const std::string& name) {
    // The number is the Windows virtual key code, which for punctuation is not the character's
    // code: "-" has 189, not 45.
    static const std::map<std::string, DevToolsKey> kKeys = {
        {"Esc", {"Escape", "Escape", 27}},
        {"Backspace", {"Backspace", "Backspace", 8}},
        {"Tab", {"Tab", "Tab", 9}},
        {"Enter", {"Enter", "Enter", 13}},
        {"Space", {"Space", " ", 32}},
        {"Home", {"Home", "Home", 36}},
        {"Up", {"ArrowUp", "ArrowUp", 38}},
        {"PgUp", {"PageUp", "PageUp", 33}},
        {"Left", {"ArrowLeft", "ArrowLeft", 37}},
        {"Right", {"ArrowRight", "ArrowRight", 39}},
        {"End", {"End", "End", 35}},
        {"Down", {"ArrowDown", "ArrowDown", 40}},
        {"PgDn", {"PageDown", "PageDown", 34}},
        {"Ins", {"Insert", "Insert", 45}},
        {"Del", {"Delete", "Delete", 46}},
        {"-", {"Minus", "-", 189}},
        {"=", {"Equal", "=", 187}},
        {"[", {"BracketLeft", "[", 219}},
        {"]", {"BracketRight", "]", 221}},
        {";", {"Semicolon", ";", 186}},
        {"'", {"Quote", "'", 222}},
        {"`", {"Backquote", "`", 192}},
        {"\\", {"Backslash", "\\", 220}},
        {",", {"Comma", ",", 188}},
        {".", {"Period", ".", 190}},
        {"/", {"Slash", "/", 191}},
    };
    if (auto known = kKeys.find(name); known != kKeys.end()) return known->second;
    // Letters are named in lower case, but their key code is that of the capital: "a" gives KeyA,
    // "a" and 65.
    if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z') {
        const char capital = char(name[0] - 'a' + 'A');
        return {std::string("Key") + capital, name, capital};
    }
    if (name.size() == 1 && name[0] >= '0' && name[0] <= '9')
        return {"Digit" + name, name, name[0]};
    // F1 has key code 112, so F12 comes to 123. The digits check keeps stoi from meeting a name
    // that merely starts with F.
    if (name.size() >= 2 && name[0] == 'F' && name.find_first_not_of("0123456789", 1) == name.npos)
        return {name, name, 111 + std::stoi(name.substr(1))};
    throw std::invalid_argument("no DevTools key for the key table's " + name);
}

// The DevTools protocol's modifier bits.
enum : int { kAlt = 1, kCtrl = 2, kShift = 8 };

}  // namespace

// The download folder's path is made from work_, so work_ has to be constructed first. The
// constructor returns only after the browser has answered a first command.
Browser::Browser(int width, int height) : downloads_(work_.Path() / "downloads") {
    fs::create_directories(downloads_);
    int in[2], out[2];
    // Close-on-exec keeps these ends out of other programs the tests start; a stray copy of a
    // write end would hide the end of the stream from its reader.
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) throw Failure("pipe failed");
    const std::string profile = (work_.Path() / "profile").string();
    // Scale factor 1 and the sRGB profile keep the dots and colours of a shot independent of the
    // machine's display. With the debugging pipe option, Chromium reads commands from descriptor 3
    // and writes answers to 4.
    const std::vector<std::string> argv = {
        "chromium",
        "--headless",
        "--no-sandbox",
        "--remote-debugging-pipe",
        "--user-data-dir=" + profile,
        "--no-first-run",
        "--no-default-browser-check",
        "--disable-extensions",
        "--disable-component-update",
        "--disable-background-networking",
        "--disable-sync",
        "--disable-gpu",
        "--disable-dev-shm-usage",
        "--mute-audio",
        "--hide-scrollbars",
        "--force-color-profile=srgb",
        "--force-device-scale-factor=1",
        "--window-size=" + std::to_string(width) + "," + std::to_string(height),
        "--screen-info={" + std::to_string(width) + "x" + std::to_string(height) + "}",
        "about:blank"};
    // The browser's own files (its caches, fontconfig's) stay in the work folder too.
    const std::string home = work_.Path().string();
    pid_ = fork();
    if (pid_ < 0) throw Failure(std::string("fork: ") + strerror(errno));
    if (pid_ == 0) {
        // If the thread that forked ends without running the destructor, the kernel kills the
        // browser.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        setpgid(0, 0);  // its helper processes with it, stopped as one by its PID
        // The pipe's ends as descriptors 3 and 4, open across the exec, wherever they were.
        const int commands = fcntl(in[0], F_DUPFD, 10), answers = fcntl(out[1], F_DUPFD, 10);
        // The copies made above are numbered 10 or higher, so filling 3 cannot overwrite the end
        // still needed for 4, even if the pipes were given those very numbers. Descriptors made by
        // dup2 are not close-on-exec.
        dup2(commands, 3);
        dup2(answers, 4);
        const int log =
            open((work_.Path() / "chromium.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(log, 1);
        dup2(log, 2);
        // This also closes the temporary copies from 10 up, which would otherwise stay open in the
        // browser.
        for (int fd = 5; fd < 1024; ++fd) close(fd);
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
        setenv("XDG_CACHE_HOME", (home + "/cache").c_str(), 1);
        std::vector<char*> args;
        // The pointers lead into argv's strings, which live until the exec replaces the process.
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        // Reached only when the exec fails. _exit skips the exit handlers and buffers copied from
        // the test process; the parent then notices the closed pipe in Read.
        _exit(127);
    }
    // The parent must give up the child's ends: while it held out[1] itself, read would never
    // report that the browser ended.
    close(in[0]);
    close(out[1]);
    toBrowser_ = in[1];
    fromBrowser_ = out[0];
    // allowAndName stores each download under its guid, and the events carry that guid;
    // WaitForDownload needs both. As the first command, it also shows whether the browser started.
    Call("Browser.setDownloadBehavior", {{"behavior", "allowAndName"},
                                         {"downloadPath", downloads_.string()},
                                         {"eventsEnabled", true}});
}

Browser::~Browser() {
    // A browser that has already died makes Call throw. The exception must not leave the
    // destructor, and the process still has to be reaped below.
    try {
        Call("Browser.close");
    } catch (const std::exception&) {}
    close(toBrowser_);
    close(fromBrowser_);
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(5);
    int status;
    // waitpid gives 0 while the browser is running. It has 5 seconds to end by itself before its
    // whole process group is killed and the blocking waitpid collects it.
    while (waitpid(pid_, &status, WNOHANG) == 0) {
        if (Clock::now() >= deadline) {
            kill(-pid_, SIGKILL);
            waitpid(pid_, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(-pid_, SIGKILL);  // what the browser left of its helpers
}

// Does one poll and at most one read, then moves the complete messages to messages_. It may return
// with nothing new, after a signal or at the deadline, so callers loop and check the time
// themselves.
void Browser::Read(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    struct pollfd input = {fromBrowser_, POLLIN, 0};
    // A negative timeout would make poll wait without limit, so a deadline already past becomes 0,
    // a mere look at the pipe.
    const int ready = poll(&input, 1, int(std::max<int64_t>(0, left.count())));
    if (ready < 0 && errno != EINTR) throw Failure(std::string("poll: ") + strerror(errno));
    if (ready <= 0) return;
    char buffer[65536];
    const ssize_t n = read(fromBrowser_, buffer, sizeof buffer);
    if (n == 0) {
        throw Failure("the browser ended: " +
                      xdisplay::ReadWholeFile(work_.Path() / "chromium.log"));
    }
    if (n < 0) return;
    pending_.append(buffer, size_t(n));
    // Messages end in a zero byte. One read can bring several of them or only part of one; the
    // unfinished rest stays in pending_ until the next read completes it.
    for (size_t end; (end = pending_.find('\0')) != std::string::npos;) {
        messages_.push_back(Json::parse(pending_.substr(0, end)));
        pending_.erase(0, end + 1);
    }
}

// Commands are matched to answers by id, so events that arrive in between are kept in the queue in
// their order. An empty session addresses the browser itself rather than a page.
Json Browser::Call(const std::string& method, const Json& params, const std::string& session) {
    const int id = nextId_++;
    Json command = {{"id", id}, {"method", method}, {"params", params}};
    if (!session.empty()) command["sessionId"] = session;
    // The zero is added as a char because it ends the message on the pipe; as a string literal,
    // "\0" would add nothing.
    const std::string text = command.dump() + '\0';
    // A pipe may accept only part of a long command, so writing goes on from where it stopped.
    for (size_t written = 0; written < text.size();) {
        const ssize_t n = write(toBrowser_, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw Failure(method + ": cannot write to the browser");
        written += size_t(n);
    }
    const Clock::time_point deadline = Clock::now() + kCallTimeout;
    for (;;) {
        for (auto it = messages_.begin(); it != messages_.end(); ++it) {
            if (!it->contains("id") || (*it)["id"] != id) continue;
            // The answer is copied first, since erasing the message invalidates the iterator.
            Json answer = *it;
            messages_.erase(it);
            if (answer.contains("error")) throw Failure(method + ": " + answer["error"].dump());
            return answer["result"];
        }
        // The time is checked only after the queue has been searched, so an answer that has
        // already been read counts even at the deadline.
        if (Clock::now() >= deadline) throw Failure(method + ": no answer");
        Read(deadline);
    }
}

// Takes the oldest queued event that fits and leaves the others in place. It reads nothing from
// the pipe, so it finds only what earlier calls brought in. An empty session matches events of any
// session.
bool Browser::TakeEvent(const std::string& method, const std::string& session, Json* event) {
    for (auto it = messages_.begin(); it != messages_.end(); ++it) {
        if (it->value("method", "") != method) continue;
        if (!session.empty() && it->value("sessionId", "") != session) continue;
        *event = (*it)["params"];
        messages_.erase(it);
        return true;
    }
    return false;
}

Json Browser::WaitForEvent(const std::string& method, Clock::time_point deadline,
                           const std::string& session) {
    for (Json event;;) {
        // The queue comes first, so an event that arrived before this call satisfies it at once.
        if (TakeEvent(method, session, &event)) return event;
        if (Clock::now() >= deadline) throw Failure("no " + method + " in time");
        Read(deadline);
    }
}

Page::Page(Browser& browser, const std::string& path, const std::string& query,
           const std::string& script)
    : browser_(browser) {
    const std::string target =
        browser_.Call("Target.createTarget", {{"url", "about:blank"}})["targetId"];
    // With flatten, the session's messages travel on the same pipe and are told apart by their
    // sessionId.
    session_ = browser_.Call("Target.attachToTarget",
                             {{"targetId", target}, {"flatten", true}})["sessionId"];
    // Network events are switched on before the navigation so that Requests also sees the page's
    // own loading.
    browser_.Call("Network.enable", Json::object(), session_);
    if (!script.empty()) {
        browser_.Call("Page.enable", Json::object(), session_);
        // Registered before the navigation, the script runs ahead of the page's own scripts.
        browser_.Call("Page.addScriptToEvaluateOnNewDocument", {{"source", script}}, session_);
    }
    // The query is appended as it stands, so the caller has to percent-encode it: %40 for @, %20
    // for a space.
    const std::string url =
        "file://" + fs::absolute(path).string() + (query.empty() ? "" : "?" + query);
    browser_.Call("Page.navigate", {{"url", url}}, session_);
    // An empty prefix fits any state except "loading", so the constructor returns once the page
    // has set its first state.
    WaitForState("");
}

Page::~Page() {
    try {
        browser_.Call("Target.closeTarget", {{"targetId", target_}});
    } catch (const std::exception&) {}
}

Json Page::Call(const std::string& method, const Json& params) {
    return browser_.Call(method, params, session_);
}

// A promise is awaited and its result returned by value. An exception in the page becomes a
// Failure, and undefined, which has no value field, becomes a null Json.
Json Page::Evaluate(const std::string& expression) {
    Json answer = browser_.Call(
        "Runtime.evaluate",
        {{"expression", expression}, {"returnByValue", true}, {"awaitPromise", true}}, session_);
    if (answer.contains("exceptionDetails")) {
        throw Failure(expression + ": " + answer["exceptionDetails"].dump());
    }
    return answer["result"].value("value", Json());
}

// Polls every 10 ms until the state begins with prefix: "ended" accepts "ended 0", and the full
// state is returned. A different final state such as "failed" does not end the wait early; it
// shows up in the message after the timeout.
std::string Page::WaitForState(const std::string& prefix, int timeoutSeconds) {
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(timeoutSeconds);
    std::string state;
    for (;;) {
        const Json value = Evaluate(
            "document.readyState === 'complete' ? document.documentElement.dataset.state : "
            "'loading'");
        // A page that has set no state yet gives undefined, which counts as loading. So does the
        // blank page before the navigation takes effect.
        state = value.is_string() ? value.get<std::string>() : "loading";
        if (state != "loading" && state.compare(0, prefix.size(), prefix) == 0) return state;
        if (Clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    throw Failure("the page's state is \"" + state + "\", not \"" + prefix +
                  "...\": " + Evaluate("document.body.innerText").dump());
}

std::string Page::Output() { return Evaluate("document.getElementById('output').textContent"); }

Json Page::Place(const std::string& selector) {
    // Dumping the selector as JSON yields a quoted and escaped JavaScript string. A selector that
    // matches nothing raises an exception in the page, and so a Failure.
    return Evaluate("(() => { const r = document.querySelector(" + Json(selector).dump() +
                    ").getBoundingClientRect(); return [r.x, r.y, r.width, r.height]; })()");
}

void Page::Shoot(const std::string& path) {
    const Json canvas = Place("canvas");
    // The scale makes the picture 720 dots wide however large the canvas is laid out: a canvas
    // 1440 wide is taken at 0.5, one 360 wide at 2.
    const Json clip = {{"x", canvas[0]},
                       {"y", canvas[1]},
                       {"width", canvas[2]},
                       {"height", canvas[3]},
                       {"scale", 720 / canvas[2].get<double>()}};
    const Json shot =
        browser_.Call("Page.captureScreenshot", {{"format", "png"}, {"clip", clip}}, session_);
    xdisplay::WriteWholeFile(path, Base64Decode(shot["data"]));
}

void Page::Key(const std::string& type, const Json& key, int modifiers) {
    // Works on a copy, so the caller can send the same key for the press and the release.
    Json event = key;
    event["type"] = type;
    event["modifiers"] = modifiers;
    browser_.Call("Input.dispatchKeyEvent", event, session_);
}

// Turns a BIOS key code, with the character in the low byte, into the presses and releases that
// give it. Any modifier goes down first and up last, as on a real keyboard. With ctrlBreak set,
// code is not looked at.
void Page::Type(uint16_t code, bool ctrlBreak) {
    const Json control = {
        {"code", "ControlLeft"}, {"key", "Control"}, {"windowsVirtualKeyCode", 17}};
    const Json shift = {{"code", "ShiftLeft"}, {"key", "Shift"}, {"windowsVirtualKeyCode", 16}};
    const Json alt = {{"code", "AltLeft"}, {"key", "Alt"}, {"windowsVirtualKeyCode", 18}};
    if (ctrlBreak) {
        const Json pause = {{"code", "Pause"}, {"key", "Pause"}, {"windowsVirtualKeyCode", 19}};
        Key("rawKeyDown", control, kCtrl);
        Key("rawKeyDown", pause, kCtrl);
        Key("keyUp", pause, kCtrl);
        Key("keyUp", control, 0);
        return;
    }
    host::KeyColumn column;
    const host::BiosKey* bios = host::KeyGiving(code, &column);
    const uint8_t character = code & 0xFF;
    if (bios == nullptr) {
        // Only a bare character from 1 to 255 can be entered by its number; a code with a high
        // byte needs a key of its own.
        if (code >> 8 != 0 || character == 0) throw Failure("no key gives " + std::to_string(code));
        // A character code without a key: Alt and its decimal digits on the keypad.
        Key("rawKeyDown", alt, kAlt);
        // There are always three digits, with leading zeros: 228 is typed as 2, 2, 8 and 5 as 0,
        // 0, 5.
        for (int digit : {character / 100, character / 10 % 10, character % 10}) {
            const std::string name = std::to_string(digit);
            const Json pad = {
                {"code", "Numpad" + name}, {"key", name}, {"windowsVirtualKeyCode", 96 + digit}};
            Key("rawKeyDown", pad, kAlt);
            Key("keyUp", pad, kAlt);
        }
        Key("keyUp", alt, 0);
        return;
    }
    const DevToolsKey devTools = KeyOf(bios->name);
    Json key = {{"code", devTools.code}, {"windowsVirtualKeyCode", devTools.keyCode}};
    const bool typesCharacter = character >= ' ' && character < 0x7F;
    // The name in KeyOf is the one without Shift, so a typed character replaces it: Shift with the
    // a key reports "A". With Ctrl the plain name stays, since the code's low byte need not be
    // what the key is called.
    key["key"] = typesCharacter && column != host::kCtrl ? std::string(1, char(character))
                                                         : std::string(devTools.key);
    const Json* held = column == host::kShift  ? &shift
                       : column == host::kCtrl ? &control
                       : column == host::kAlt  ? &alt
                                               : nullptr;
    const int modifiers = column == host::kShift  ? kShift
                          : column == host::kCtrl ? kCtrl
                          : column == host::kAlt  ? kAlt
                                                  : 0;
    if (held) Key("rawKeyDown", *held, modifiers);
    // The text field makes the browser enter the character as well as report the key. Keys held
    // with Ctrl or Alt, and those such as Enter whose code is no printable character, are sent as
    // raw presses without text.
    if (typesCharacter && (column == host::kPlain || column == host::kShift)) {
        key["text"] = std::string(1, char(character));
        Key("keyDown", key, modifiers);
    } else {
        Key("rawKeyDown", key, modifiers);
    }
    Key("keyUp", key, modifiers);
    if (held) Key("keyUp", *held, 0);
}

void Page::TypeScript(const std::string& keys) {
    const Clock::time_point zero = Clock::now();
    for (const host::ScriptKey& key : host::ParseKeyScript(keys)) {
        // Each time is counted from the common start, not from the previous key, so time spent
        // sending keys does not add up. A key already due is sent at once.
        std::this_thread::sleep_until(
            zero + std::chrono::microseconds(int64_t(double(key.frame) / kFramesPerSecond * 1e6)));
        Type(key.code, key.ctrlBreak);
    }
}

void Page::Paste(const std::string& text) {
    // The text goes on the browser's clipboard, and Ctrl+V pastes it as it does in any page.
    browser_.Call("Browser.grantPermissions",
                  {{"permissions", {"clipboardReadWrite", "clipboardSanitizedWrite"}}});
    // Evaluate waits for the promise, so the text is on the clipboard before the keys are sent.
    Evaluate("navigator.clipboard.writeText(" + Json(text).dump() + ")");
    const Json control = {
        {"code", "ControlLeft"}, {"key", "Control"}, {"windowsVirtualKeyCode", 17}};
    // The commands field asks the browser to carry out the paste edit along with the key press.
    const Json v = {
        {"code", "KeyV"}, {"key", "v"}, {"windowsVirtualKeyCode", 86}, {"commands", {"paste"}}};
    Key("rawKeyDown", control, kCtrl);
    Key("rawKeyDown", v, kCtrl);
    Key("keyUp", v, kCtrl);
    Key("keyUp", control, 0);
}

// Clicks the middle of the element: a box at 10, 20 measuring 100 by 30 is clicked at 60, 35.
// Nothing is scrolled, so the element has to lie within the window.
void Page::Click(const std::string& id) {
    const Json box = Place("#" + id);
    const double x = box[0].get<double>() + box[2].get<double>() / 2;
    const double y = box[1].get<double>() + box[3].get<double>() / 2;
    for (const char* type : {"mousePressed", "mouseReleased"}) {
        browser_.Call("Input.dispatchMouseEvent",
                      {{"type", type}, {"x", x}, {"y", y}, {"button", "left"}, {"clickCount", 1}},
                      session_);
    }
}

// Returns the addresses requested since the last call, oldest first, and removes them from the
// queue.
std::vector<std::string> Page::Requests() {
    Evaluate("0");  // the events that came before its answer are in
    std::vector<std::string> urls;
    for (Json request; browser_.TakeEvent("Network.requestWillBeSent", session_, &request);) {
        urls.push_back(request["request"]["url"]);
    }
    return urls;
}

// Both waits share one deadline. Download events belong to the browser, not to a page's session,
// so none is named here; the result is the suggested file name and the file's contents.
std::pair<std::string, std::string> Page::WaitForDownload(int timeoutSeconds) {
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(timeoutSeconds);
    const Json begun = browser_.WaitForEvent("Browser.downloadWillBegin", deadline);
    const std::string guid = begun["guid"];
    for (;;) {
        const Json progress = browser_.WaitForEvent("Browser.downloadProgress", deadline);
        // Progress of another download is taken from the queue and dropped.
        if (progress["guid"] != guid) continue;
        if (progress["state"] == "canceled") throw Failure("the download was canceled");
        if (progress["state"] == "completed") break;
    }
    // The file on disk is named by its guid, so the name offered to the user comes from the
    // opening event.
    return {begun["suggestedFilename"], xdisplay::ReadWholeFile(browser_.Downloads() / guid)};
}

}  // namespace web
