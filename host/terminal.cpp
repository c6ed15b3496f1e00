#include "host/terminal.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace host {
namespace {

// What the signal handlers need, kept where they can reach it without allocating.
int descriptor = -1;
bool raw = false;
struct termios saved;
volatile sig_atomic_t promptRow = 0;
volatile sig_atomic_t interrupted = 0;
volatile sig_atomic_t resized = 0;

const int kFatalSignals[] = {SIGTERM, SIGHUP, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// Writes all of the bytes; false when the terminal is gone. Safe inside a signal handler.
bool WriteAll(const char* bytes, size_t count) {
    while (count > 0) {
        ssize_t n = write(descriptor, bytes, count);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        count -= size_t(n);
    }
    return true;
}

// Safe inside a signal handler: no allocation, only write and tcsetattr.
void GiveBack() {
    if (!raw) return;
    raw = false;
    // End a half-written frame, then default colours, the terminal's own cursor shape, a
    // visible cursor, and the line below the program's cursor.
    char sequence[64] = "\x1b[?2026l\x1b[0m\x1b[0 q\x1b[?25h\x1b[";
    size_t length = strlen(sequence);
    int row = promptRow + 1;
    char digits[8];
    int n = 0;
    do {
        digits[n++] = char('0' + row % 10);
        row /= 10;
    } while (row > 0 && n < 8);
    while (n > 0) sequence[length++] = digits[--n];
    memcpy(sequence + length, ";1H\r\n", 5);
    length += 5;
    WriteAll(sequence, length);
    tcsetattr(descriptor, TCSADRAIN, &saved);
}

void OnFatalSignal(int signal) {
    int error = errno;
    GiveBack();
    errno = error;
    // The handler was reset to the default on entry: the signal, raised again, takes its course
    // once this handler returns.
    raise(signal);
}

void OnInterrupt(int) { interrupted = 1; }
void OnResize(int) { resized = 1; }

void Install(int signal, void (*handler)(int), int flags) {
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}

}  // namespace

bool Terminal::Open() {
    descriptor = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    return descriptor >= 0 && isatty(descriptor);
}

void Terminal::EnterRawMode() {
    tcgetattr(descriptor, &saved);
    struct termios settings = saved;
    settings.c_iflag &=
        ~tcflag_t(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
    settings.c_oflag &= ~tcflag_t(OPOST);
    settings.c_lflag &= ~tcflag_t(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    settings.c_cflag &= ~tcflag_t(CSIZE | PARENB);
    settings.c_cflag |= CS8;
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    for (int signal : kFatalSignals) Install(signal, OnFatalSignal, SA_RESETHAND);
    Install(SIGINT, OnInterrupt, 0);
    Install(SIGWINCH, OnResize, 0);
    raw = true;
    tcsetattr(descriptor, TCSADRAIN, &settings);
}

void Terminal::SetPromptRow(int row) { promptRow = row; }

void Terminal::Restore(int row) {
    promptRow = row;
    GiveBack();
}

int Terminal::Descriptor() const { return descriptor; }

bool Terminal::Size(int* columns, int* rows) const {
    struct winsize size;
    if (ioctl(descriptor, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) {
        return false;
    }
    *columns = size.ws_col;
    *rows = size.ws_row;
    return true;
}

bool Terminal::Write(const std::string& bytes) { return WriteAll(bytes.data(), bytes.size()); }

bool Terminal::TakeInterrupt() {
    bool was = interrupted;
    interrupted = 0;
    return was;
}

bool Terminal::TakeResize() {
    bool was = resized;
    resized = 0;
    return was;
}

}  // namespace host
