/*
 * Turns argv into filled options, a printed help or version text, or a refusal in one line.
 * ReadCommandLine joins a program's own options with the session's, builds getopt_long's table
 * from them and lets each option's take store its value as it is met. Scripts and folders are
 * checked at that moment, and what the helpers refuse arrives as an OptionError at one catch,
 * which prints it and returns 2. Help and version are only noted in the loop and answered after
 * it, so a bad argument elsewhere on the line still wins over them.
 */
#include "host/run_options.h"

#include <errno.h>
#include <fcntl.h>
#include <getopt.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <iostream>

#include "host/key_script.h"
#include "host/session.h"

namespace host {

namespace {

// The column at which the options' words start in the usage.
constexpr size_t kHelpColumn = 28;

// The whole of a file or a pipe; throws OptionError naming what went wrong.
std::string ReadScriptFile(const std::string& path) {
    int fd;
    // A signal may interrupt the open, for instance while a named pipe waits for its writer; that
    // is no failure, so it is tried again.
    do fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) throw OptionError("cannot read the key script " + path + ": " + strerror(errno));
    struct stat status;
    // A directory opens for reading without complaint and would fail only at the first read, so it
    // is told apart here for a clearer message.
    if (fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
        close(fd);
        throw OptionError("the key script " + path + " is a directory");
    }
    std::string text;
    char buffer[4096];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // close may change errno, so the read's error is kept before it.
            int error = errno;
            close(fd);
            throw OptionError("cannot read the key script " + path + ": " + strerror(error));
        }
        if (n == 0) break;
        text.append(buffer, size_t(n));
    }
    close(fd);
    return text;
}

// Parses the script only to find its mistakes and drops the result, keeping the text. A bad script
// is thus refused with the rest of the command line, as an OptionError.
std::string CheckedScript(const std::string& text) {
    try {
        ParseKeyScript(text);
    } catch (const std::invalid_argument& error) {
        throw OptionError(error.what());  // "key script: ..."
    }
    return text;
}

// stat follows symbolic links, so a link to a directory passes. The path is returned as typed, not
// made absolute.
std::string CheckedDrive(const std::string& drive) {
    struct stat status;
    if (stat(drive.c_str(), &status) != 0) {
        throw OptionError("--drive " + drive + ": " + strerror(errno));
    }
    if (!S_ISDIR(status.st_mode)) throw OptionError("--drive " + drive + " is no directory");
    return drive;
}

// The session's options of the set, in the order the usage lists them.
std::vector<ProgramOption> SessionOptionsOf(SessionOptionSet set, SessionOptions* session) {
    // The take functions hold the session pointer, so it must stay valid as long as these options
    // are used. Both script options replace keyScript, so the last one on the line counts.
    std::vector<ProgramOption> options;
    if (set == SessionOptionSet::kScript) {
        options.push_back({"keys", "FILE", "the key script in a file", [session](auto& path) {
                               session->keyScript = CheckedScript(ReadScriptFile(path));
                               session->scripted = true;
                           }});
        options.push_back({"key-script", "TEXT",
                           "the key script: \"text\" Enter Esc Up F1 Ctrl+C #N +N @N ...",
                           [session](auto& text) {
                               session->keyScript = CheckedScript(text);
                               session->scripted = true;
                           }});
    }
    options.push_back({"drive", "DIR",
                       "the program's drive and current directory (default: this one)",
                       [session](auto& drive) { session->drive = CheckedDrive(drive); }});
    return options;
}

void PrintUsage(const std::string& name, const Usage& usage,
                const std::vector<ProgramOption>& options) {
    std::cout << "usage: " << name << " [OPTION]...\n" << usage.summary << "\n";
    for (const ProgramOption& option : options) {
        std::string line = std::string("  --") + option.name;
        if (option.value) line += std::string(" ") + option.value;
        // The help starts at column 28: "  --drive DIR" is 13 characters long and gets 15 spaces.
        // An option that already reaches the column gets a single space instead.
        line += line.size() < kHelpColumn ? std::string(kHelpColumn - line.size(), ' ') : " ";
        for (const char* c = option.help; *c; ++c) {
            line += *c;
            if (*c == '\n') line += std::string(kHelpColumn, ' ');
        }
        std::cout << line << "\n";
    }
    std::cout << "  --help, --version\n" << usage.notes;
}

// What getopt_long refused, in words: the argument it stopped at.
std::string Refusal(int result, char** argv, const std::vector<struct option>& table) {
    const std::string argument = argv[optind - 1];
    if (result == ':') return argument + " needs a value";
    // A short option: getopt names it in optopt (for a long one optopt is its table value).
    if (argument.compare(0, 2, "--") != 0) return std::string("unknown option -") + char(optopt);
    // "--help=1" is cut at the "=" to "--help", which the table knows as an option without a
    // value, so the value is what is wrong. Without an "=", find gives npos and substr keeps the
    // whole argument.
    const size_t equals = argument.find('=');
    for (const struct option& option : table) {
        if (option.name && option.has_arg == no_argument &&
            argument.substr(0, equals) == std::string("--") + option.name) {
            return argument.substr(0, equals) + " takes no value";
        }
    }
    return "unknown option " + argument.substr(0, equals);
}

}  // namespace

std::string ProgramName(const char* argv0) {
    const char* slash = strrchr(argv0, '/');
    return slash ? slash + 1 : argv0;
}

int ReadCommandLine(int argc, char** argv, const Usage& usage, SessionOptionSet set,
                    SessionOptions* session, const std::vector<ProgramOption>& own,
                    const std::function<void()>& check) {
    const std::string name = ProgramName(argv[0]);
    std::vector<ProgramOption> options = own;
    for (ProgramOption& option : SessionOptionsOf(set, session)) options.push_back(option);
    // An option's table value is its index in options, and help and version take the next two
    // numbers: after three options they are 3 and 4. getopt_long itself returns ':' (58) and '?'
    // (63), so the indexes must stay below 58.
    const size_t help = options.size(), version = help + 1;
    std::vector<struct option> table;
    for (const ProgramOption& option : options) {
        table.push_back({option.name, option.value ? required_argument : no_argument, nullptr,
                         int(table.size())});
    }
    table.push_back({"help", no_argument, nullptr, int(help)});
    table.push_back({"version", no_argument, nullptr, int(version)});
    table.push_back({nullptr, 0, nullptr, 0});
    bool helpAsked = false, versionAsked = false;
    try {
        opterr = 0;  // the refusals are said here, in one line
        optind = 0;  // from the start, getopt's state anew
        // The leading colon in the short options makes getopt_long return ':' for a missing value,
        // which it would otherwise report as '?' like an unknown option.
        for (int result; (result = getopt_long(argc, argv, ":", table.data(), nullptr)) != -1;) {
            if (result == '?' || result == ':') throw OptionError(Refusal(result, argv, table));
            if (size_t(result) == help) {
                helpAsked = true;
            } else if (size_t(result) == version) {
                versionAsked = true;
            } else {
                // Values are stored at once, in the order typed, so when a later argument is
                // refused the earlier ones have already been taken. An option without a value has
                // a null optarg, which a std::string cannot be made from.
                options[size_t(result)].take(optarg ? optarg : "");
            }
        }
        if (optind < argc) throw OptionError(std::string("unexpected argument ") + argv[optind]);
        // A combination that would be refused must not keep the user from reading the help or the
        // version.
        if (check && !helpAsked && !versionAsked) check();
    } catch (const OptionError& error) {
        std::cerr << name << ": " << error.what() << " (see " << name << " --help)\n";
        return 2;
    }
    if (helpAsked) {
        PrintUsage(name, usage, options);
        return 0;
    }
    if (versionAsked) {
        std::cout << name << " " << DALVEK_VERSION << "\n";
        return 0;
    }
    return -1;
}

uint64_t FrameNumber(const std::string& text, const std::string& option) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) {
        throw OptionError(option + ": \"" + text + "\" is no frame number");
    }
    uint64_t frame = 0;
    for (char digit : text) {
        // Tested before multiplying, so that frame cannot overflow. If the last frame were 255,
        // "256" would stop at its 6, as 25 is more than (255 - 6) / 10 = 24, while "255" passes,
        // as 25 is not more than 25.
        if (frame > (Session::kLastFrame - uint64_t(digit - '0')) / 10) {
            throw OptionError(option + ": frame " + text + " is beyond the last frame, " +
                              std::to_string(Session::kLastFrame));
        }
        frame = frame * 10 + uint64_t(digit - '0');
    }
    return frame;
}

}  // namespace host
