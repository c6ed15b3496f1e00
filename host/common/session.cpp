/*
 * Runs a program on an emulated PC with scripted keys and turns a run that would hang, or end too
 * early, into an exception. Keys and probes are queued on the PC, normally before Run. During the
 * run the PC reports its waits to Watch, which throws once the script can't end them. After it,
 * Run checks that no probe is left over. The clock and the key queue belong to the PC and carry on
 * from one run to the next.
 */
#include "host/common/session.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace host {

namespace {

// How long a program may poll for a key once the script is spent: long enough for any pause of
// the programs, short enough that a forgotten key fails the test in well under a second.
constexpr uint64_t kKeyPollLimit = 10 * 60 * emulated::kTicksPerSecond;
// No program waits an hour without a key; a wait that never ends does.
constexpr uint64_t kIdleLimit = 60 * 60 * emulated::kTicksPerSecond;

// Whole seconds, any rest cut off: kKeyPollLimit reads as 600 s.
std::string Seconds(uint64_t ticks) {
    return std::to_string(ticks / emulated::kTicksPerSecond) + " s";
}

std::string MakeDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "dalvek-pc-XXXXXX").string();
    // mkdtemp writes the name it chose over the six X's in place, so pattern is the real path
    // afterwards.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a directory " + pattern);
    return pattern;
}

}  // namespace

Session::Session() : Session(MakeDirectory()) { temporary_ = true; }

Session::Session(const std::string& drive)
    : directory_(drive),
      temporary_(false),
      pc_(std::make_unique<emulated::VirtualClock>(), directory_) {
    // The hook holds this, which stays valid because a session can be neither copied nor moved.
    pc_.SetWaitHook([this](emulated::Waiting waiting, uint64_t tick) { Watch(waiting, tick); });
}

Session::~Session() {
    if (!temporary_) return;
    namespace fs = std::filesystem;
    // Error codes in place of exceptions, which must not leave a destructor.
    std::error_code error;
    // Tests make files and folders read-only; give them back their write bits to remove them.
    for (auto it = fs::recursive_directory_iterator(directory_, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        // Kept apart from error, which ends the loop: one entry that can't be changed doesn't stop
        // the rest.
        std::error_code ignored;
        // Comes before the increment, which has to open a folder just visited in order to descend
        // into it.
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    // The iterator gives only what lies inside the directory, not the directory itself.
    fs::permissions(directory_, fs::perms::owner_all, fs::perm_options::add, error);
    fs::remove_all(directory_, error);
}

void Session::SetKeys(std::vector<ScriptKey> keys) {
    for (const ScriptKey& key : keys) pc_.keyboard().Queue(key.frame, key.code, key.ctrlBreak);
}

void Session::SetKeys(const std::string& script) { SetKeys(ParseKeyScript(script)); }

void Session::AtFrame(uint64_t frame, std::function<void()> probe) {
    // Beyond this frame the tick of the retrace would overflow 64 bits.
    if (frame > kLastFrame)
        throw std::out_of_range("frame " + std::to_string(frame) + " is beyond the emulated clock");
    probeFrames_.insert(frame);
    pc_.At(emulated::VgaAdapter::RetraceStartOfFrame(frame),
           [this, frame, probe = std::move(probe)] {
               // Erasing through an iterator drops one entry; erasing by value would drop every
               // probe of the same frame.
               probeFrames_.erase(probeFrames_.find(frame));
               probe();
           });
}

void Session::Watch(emulated::Waiting waiting, uint64_t tick) {
    using emulated::Waiting;
    bool scriptSpent = pc_.keyboard().Queued() == 0;
    switch (waiting) {
    case Waiting::kClock:
        // Counting from the later of the two gives a second run its own full hour, though the
        // clock runs on.
        if (tick > std::max(runStart_, pc_.keyboard().LastArrival()) + kIdleLimit) {
            throw std::runtime_error("the program is still waiting at frame " +
                                     std::to_string(Frame()) + ", " + Seconds(kIdleLimit) +
                                     " after its last key came in");
        }
        return;
    case Waiting::kKeyPoll:
        if (!scriptSpent) {
            starving_ = false;
        } else if (!starving_) {
            // The first poll with the script spent only starts the count: if it comes at 100 s,
            // polls throw once past 700 s.
            starving_ = true;
            starvingSince_ = tick;
        } else if (tick - starvingSince_ > kKeyPollLimit) {
            throw std::runtime_error("the program polls for a key at frame " +
                                     std::to_string(Frame()) + ", more than " +
                                     Seconds(kKeyPollLimit) + " after the key script was spent");
        }
        return;
    case Waiting::kKeyRead:
        // A blocking read gets no grace time, as no queued key is left to end it.
        if (scriptSpent) {
            throw std::runtime_error("the program waits for a key at frame " +
                                     std::to_string(Frame()) + ", but the key script is spent");
        }
        return;
    // Ends the count of polling, which a clock wait in between leaves running.
    case Waiting::kNone: starving_ = false; return;
    }
}

int Session::Run(const std::function<void()>& entry) {
    runStart_ = pc_.Now();
    int code = pc_.Run(entry);
    // A probe whose frame never came checked nothing; its test must not pass for it.
    if (pc_.ProbesPending()) {
        // The set is sorted, so its first entry is the earliest frame missed; it knows only probes
        // set through AtFrame, not those set on pc() directly.
        std::string frame = probeFrames_.empty() ? "the frame of a probe"
                                                 : "frame " + std::to_string(*probeFrames_.begin());
        throw std::runtime_error("the program ended at frame " + std::to_string(Frame()) +
                                 ", before " + frame);
    }
    return code;
}

std::string Session::ReadFile(const std::string& name) const {
    std::ifstream file(directory_ + "/" + name, std::ios::binary);
    if (!file) throw std::runtime_error("no file " + name + " in " + directory_);
    std::ostringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

}  // namespace host
