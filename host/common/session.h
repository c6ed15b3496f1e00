// The test harness: an emulated PC on the virtual clock, a key script, a program run to its end.
#pragma once

#include <stdint.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "host/common/key_script.h"
#include "machine/emulated/pc.h"

namespace host {

class Session {
  public:
    // An emulated PC on the virtual clock in mode 3, with a fresh temporary directory as its
    // drive and current directory (removed with the session). Throws std::runtime_error when
    // none can be made.
    Session();
    // The same on the host directory at that path ("." for the current one), which stays.
    explicit Session(const std::string& drive);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    emulated::Pc& pc() { return pc_; }

    // Adds the keys to those already queued. Frames count from the power-on: the clock runs on
    // across runs of one session.
    void SetKeys(std::vector<ScriptKey> keys);
    void SetKeys(const std::string& script);  // ParseKeyScript's text
    // Runs probe when the clock reaches the start of that frame's retrace (at the next advance
    // if that has passed); a probe sees the devices as the program left them.
    void AtFrame(uint64_t frame, std::function<void()> probe);

    // Zeroes the program data, installs the PC and runs entry to its end. Returns the exit code
    // (0 when entry returns). Throws std::runtime_error when the program waits for a key that
    // the script can no longer give, or still waits an hour of emulated time after the run's
    // start or the last key that came in, and when the program ends before the frame of a probe.
    int Run(const std::function<void()>& entry);
    // The last frame whose retrace the emulated clock can count to.
    static constexpr uint64_t kLastFrame =
        (UINT64_MAX - emulated::VgaAdapter::kRetraceStart) / emulated::kTicksPerFrame;

    const std::string& Output() const { return pc_.files().Output(); }
    std::string Directory() const { return directory_; }
    // The contents of a file in the current directory; throws std::runtime_error when missing.
    std::string ReadFile(const std::string& name) const;
    uint64_t Frame() const { return pc_.Frame(); }

  private:
    // The PC's wait hook: fails a wait that the key script can no longer end.
    void Watch(emulated::Waiting waiting, uint64_t tick);

    std::string directory_;
    bool temporary_;
    emulated::Pc pc_;
    std::multiset<uint64_t> probeFrames_;  // the frames of the probes still to run
    uint64_t runStart_ = 0;
    bool starving_ = false;  // polling for a key since starvingSince_, with the script spent
    uint64_t starvingSince_ = 0;
};

}  // namespace host
