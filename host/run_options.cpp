#include "host/run_options.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/key_script.h"
#include "host/session.h"

namespace host {

namespace {

// The whole of a file or a pipe; throws OptionError naming what went wrong.
std::string ReadScriptFile(const std::string& path) {
    int fd;
    do fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) throw OptionError("cannot read the key script " + path + ": " + strerror(errno));
    struct stat status;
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

std::string CheckedScript(const std::string& text) {
    try {
        ParseKeyScript(text);
    } catch (const std::invalid_argument& error) {
        throw OptionError(error.what());  // "key script: ..."
    }
    return text;
}

}  // namespace

const char kSessionOptionsUsage[] =
    "  --keys FILE               the key script in a file\n"
    "  --key-script TEXT         the key script: \"text\" Enter Esc Up F1 Ctrl+C #N +N @N ...\n"
    "  --drive DIR               the program's drive and current directory (default: this "
    "one)\n";

std::string OptionValue(int argc, char** argv, int* i) {
    if (*i + 1 >= argc) throw OptionError(std::string(argv[*i]) + " needs a value");
    return argv[++*i];
}

bool TakeSessionOption(int argc, char** argv, int* i, SessionOptions* options) {
    const std::string option = argv[*i];
    if (option == "--keys") {
        options->keyScript = CheckedScript(ReadScriptFile(OptionValue(argc, argv, i)));
        options->scripted = true;
    } else if (option == "--key-script") {
        options->keyScript = CheckedScript(OptionValue(argc, argv, i));
        options->scripted = true;
    } else if (option == "--drive") {
        std::string drive = OptionValue(argc, argv, i);
        struct stat status;
        if (stat(drive.c_str(), &status) != 0) {
            throw OptionError("--drive " + drive + ": " + strerror(errno));
        }
        if (!S_ISDIR(status.st_mode)) throw OptionError("--drive " + drive + " is no directory");
        options->drive = drive;
    } else {
        return false;
    }
    return true;
}

uint64_t FrameNumber(const std::string& text, const std::string& option) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) {
        throw OptionError(option + ": \"" + text + "\" is no frame number");
    }
    uint64_t frame = 0;
    for (char digit : text) {
        if (frame > (Session::kLastFrame - uint64_t(digit - '0')) / 10) {
            throw OptionError(option + ": frame " + text + " is beyond the last frame, " +
                              std::to_string(Session::kLastFrame));
        }
        frame = frame * 10 + uint64_t(digit - '0');
    }
    return frame;
}

}  // namespace host
