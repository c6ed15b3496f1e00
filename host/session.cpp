#include "host/session.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace host {

namespace {

// How long a program may poll for a key once the script is spent: long enough for any pause of
// the programs, short enough that a forgotten key fails the test in well under a second.
constexpr uint64_t kKeyPollLimit = 10 * 60 * emulated::kTicksPerSecond;
// No program waits an hour without a key; a wait that never ends does.
constexpr uint64_t kIdleLimit = 60 * 60 * emulated::kTicksPerSecond;

std::string MakeDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "dalvek-pc-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a directory " + pattern);
    return pattern;
}

}  // namespace

Session::Session()
    : directory_(MakeDirectory()), pc_(std::make_unique<emulated::VirtualClock>(), directory_) {
    pc_.FailWhenKeysRunOut(kKeyPollLimit);
    pc_.SetIdleLimit(kIdleLimit);
}

Session::~Session() {
    namespace fs = std::filesystem;
    std::error_code error;
    // Tests make files and folders read-only; give them back their write bits to remove them.
    for (auto it = fs::recursive_directory_iterator(directory_, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        std::error_code ignored;
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::permissions(directory_, fs::perms::owner_all, fs::perm_options::add, error);
    fs::remove_all(directory_, error);
}

void Session::SetKeys(std::vector<ScriptKey> keys) {
    for (const ScriptKey& key : keys) pc_.QueueKey(key.frame, key.code, key.ctrlBreak);
}

void Session::SetKeys(const std::string& script) { SetKeys(ParseKeyScript(script)); }

void Session::AtFrame(uint64_t frame, std::function<void()> probe) {
    pc_.At(emulated::VgaAdapter::RetraceStartOfFrame(frame), std::move(probe));
}

int Session::Run(void (*entry)()) {
    int code = pc_.Run(entry);
    // A probe whose frame never came checked nothing; its test must not pass for it.
    if (pc_.ProbesPending()) {
        throw std::runtime_error("the program ended at frame " + std::to_string(Frame()) +
                                 ", before the frame of a probe");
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
