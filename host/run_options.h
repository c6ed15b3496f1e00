// The command lines of the Linux programs, read once with getopt_long for all of them: each
// program's own options beside the session's (the drive, the key script), --help and --version,
// "--NAME VALUE" and "--NAME=VALUE" alike, and "--" at the end of the options.
#pragma once

#include <stdint.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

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

// An option of a program's own: --NAME, or --NAME VALUE when it has a value.
struct ProgramOption {
    const char* name;   // without the dashes
    const char* value;  // the value's name in the usage ("FRAME:PATH"); nullptr: no value
    const char* help;   // its words in the usage; a "\n" starts a line of its own under them
    std::function<void(const std::string& value)> take;  // may throw OptionError
};

// What a program's command line holds besides its own options.
enum class SessionOptionSet {
    kDrive,   // --drive DIR (the programs on the real clock, typed by their user)
    kScript,  // that, and --keys FILE and --key-script TEXT (the scripted runners)
};

// What --help says: "usage: NAME [OPTION]...", the summary, the options, then the notes.
struct Usage {
    const char* summary;
    const char* notes;  // may be empty
};

// The executable's name, for messages: argv[0] without its folder.
std::string ProgramName(const char* argv0);

// Reads the command line. Returns -1 when the program is to run with the options taken (own
// options through their take, the session's into *session); otherwise the code to exit with: 0
// after --help or --version, printed on standard output; 2 after a bad command line, said on
// standard error in one line, "NAME: WHAT (see NAME --help)". check, when given, is called
// after the whole line was read, to refuse a combination (it throws OptionError).
int ReadCommandLine(int argc, char** argv, const Usage& usage, SessionOptionSet set,
                    SessionOptions* session, const std::vector<ProgramOption>& own,
                    const std::function<void()>& check = nullptr);

// A frame number: decimal digits, up to the last frame the emulated clock counts. Throws
// OptionError naming the option and the text.
uint64_t FrameNumber(const std::string& text, const std::string& option);

}  // namespace host
