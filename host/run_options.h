// The command-line options of the runners of a scripted session (the headless runner, a front
// end's scripted mode): the key script, the drive and frame numbers, each checked as it is read.
#pragma once

#include <stdint.h>

#include <stdexcept>
#include <string>

namespace host {

// A bad command line: what() is the one line that says what is wrong.
class OptionError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct SessionOptions {
    bool scripted = false;    // a key script was given
    std::string keyScript;    // its text
    std::string drive = ".";  // the emulated drive: the directory started in, or --drive's
};

// The usage lines of the session's options, to follow a runner's own.
extern const char kSessionOptionsUsage[];

// When argv[*i] is one of the session's options, takes it and its value, moves *i to the value
// and returns true:
//   --keys FILE       the key script in a file
//   --key-script TEXT the key script itself
//   --drive DIR       the emulated drive and current directory
// Throws OptionError for a missing value, a file that cannot be read, a drive that is no
// directory and a script that does not parse.
bool TakeSessionOption(int argc, char** argv, int* i, SessionOptions* options);

// The value of an option that needs one: argv[*i + 1], with *i moved to it. Throws OptionError.
std::string OptionValue(int argc, char** argv, int* i);

// A frame number: decimal digits, up to the last frame the emulated clock counts. Throws
// OptionError naming the option and the text.
uint64_t FrameNumber(const std::string& text, const std::string& option);

}  // namespace host
