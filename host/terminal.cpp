#include "host/terminal.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>

namespace host {
namespace {

// What the signal handlers need, kept where they can reach it without allocating.
int descriptor = -1;
volatile sig_atomic_t raw = 0;
struct termios saved;        // the settings to give back
struct termios rawSettings;  // ours
volatile sig_atomic_t promptRow = 0;
volatile sig_atomic_t cursorStyle = -1;
volatile sig_atomic_t cursorShapeSet = 0;
volatile sig_atomic_t paletteSet = 0;
volatile sig_atomic_t interrupted = 0;
volatile sig_atomic_t resized = 0;
volatile sig_atomic_t continued = 0;

// Every signal whose default action ends the process, but SIGINT and SIGQUIT (Ctrl+Break),
// SIGXFSZ (ignored) and SIGKILL; the real-time signals are added at run time.
const int kEndingSignals[] = {SIGHUP,    SIGILL,  SIGTRAP, SIGABRT, SIGBUS,  SIGFPE,    SIGUSR1,
                              SIGSEGV,   SIGUSR2, SIGPIPE, SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU,
                              SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS};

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

// A byte string built without allocating, for the signal handlers.
struct Bytes {
    char text[160];
    size_t length = 0;
    void Add(const char* part) {
        size_t n = strlen(part);
        if (length + n <= sizeof text) memcpy(text + length, part, n), length += n;
    }
    void AddNumber(int number) {
        char digits[12];
        int n = 0;
        do {
            digits[n++] = char('0' + number % 10);
            number /= 10;
        } while (number > 0 && n < 12);
        while (n > 0 && length < sizeof text) text[length++] = digits[--n];
    }
};

// Safe inside a signal handler: no allocation, only write and tcsetattr.
void GiveBack() {
    if (!raw) return;
    raw = 0;
    Bytes out;
    out.Add("\x1b[0m");
    if (paletteSet) out.Add("\x1b]104\x1b\\");
    if (cursorShapeSet) {
        out.Add("\x1b[");
        out.AddNumber(cursorStyle < 0 ? 0 : cursorStyle);
        out.Add(" q");
    }
    // A visible cursor, on the line below the program's cursor.
    out.Add("\x1b[?25h\x1b[");
    out.AddNumber(promptRow + 1);
    out.Add(";1H\r\n");
    WriteAll(out.text, out.length);
    tcsetattr(descriptor, TCSADRAIN, &saved);
}

void Install(int signal, void (*handler)(int), int flags) {
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}

// Installs the handler unless the signal was ignored at start (as nohup or a shell without job
// control leaves it).
void InstallUnlessIgnored(int signal, void (*handler)(int), int flags) {
    struct sigaction old;
    if (sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) return;
    Install(signal, handler, flags);
}

void Unblock(int signal) {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

void OnEndingSignal(int signal) {
    int error = errno;
    GiveBack();
    errno = error;
    // The handler was reset to the default on entry: the signal, raised again, takes its course
    // once this handler returns.
    raise(signal);
}

// Gives the terminal back and stops; once continued, Resume takes it again.
void OnStop(int) {
    int error = errno;
    GiveBack();
    Install(SIGTSTP, SIG_DFL, 0);
    raise(SIGTSTP);
    Unblock(SIGTSTP);  // the stop happens here
    Install(SIGTSTP, OnStop, SA_RESTART);
    // Also when the stop did not happen (a process group without a shell to continue it).
    continued = 1;
    errno = error;
}

void OnContinue(int) { continued = 1; }
void OnInterrupt(int) { interrupted = 1; }

// Ctrl+\ comes as SIGQUIT from the terminal's line discipline (SI_KERNEL), also where SIGQUIT was
// ignored at start (as some terminals start their shells); a SIGQUIT sent from outside is
// Ctrl+Break only where it was not ignored then.
volatile sig_atomic_t quitIgnoredAtStart = 0;
void OnQuit(int, siginfo_t* info, void*) {
    if (info->si_code == SI_KERNEL || !quitIgnoredAtStart) interrupted = 1;
}
void OnResize(int) { resized = 1; }

bool Take(volatile sig_atomic_t& flag) {
    bool was = flag;
    flag = 0;
    return was;
}

}  // namespace

bool Terminal::Open() {
    descriptor = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    return descriptor >= 0 && isatty(descriptor);
}

void Terminal::EnterRawMode() {
    tcgetattr(descriptor, &saved);
    rawSettings = saved;
    rawSettings.c_iflag &=
        ~tcflag_t(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
    rawSettings.c_oflag &= ~tcflag_t(OPOST);
    rawSettings.c_lflag &= ~tcflag_t(ECHO | ECHONL | ICANON | IEXTEN);
    // Signals from keys: Ctrl+\ and Ctrl+Z only, and no queue flushed by them, so that a frame
    // on its way is not cut.
    rawSettings.c_lflag |= ISIG | NOFLSH;
    rawSettings.c_cc[VINTR] = _POSIX_VDISABLE;
    rawSettings.c_cc[VQUIT] = 0x1C;
    rawSettings.c_cc[VSUSP] = 0x1A;
    rawSettings.c_cflag &= ~tcflag_t(CSIZE | PARENB);
    rawSettings.c_cflag |= CS8;
    rawSettings.c_cc[VMIN] = 0;
    rawSettings.c_cc[VTIME] = 0;
    for (int signal : kEndingSignals) InstallUnlessIgnored(signal, OnEndingSignal, SA_RESETHAND);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal)
        InstallUnlessIgnored(signal, OnEndingSignal, SA_RESETHAND);
    InstallUnlessIgnored(SIGINT, OnInterrupt, SA_RESTART);
    struct sigaction quit;
    memset(&quit, 0, sizeof quit);
    sigaction(SIGQUIT, nullptr, &quit);
    quitIgnoredAtStart = quit.sa_handler == SIG_IGN;
    quit.sa_sigaction = OnQuit;
    quit.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&quit.sa_mask);
    sigaction(SIGQUIT, &quit, nullptr);
    InstallUnlessIgnored(SIGTSTP, OnStop, SA_RESTART);
    Install(SIGCONT, OnContinue, SA_RESTART);
    Install(SIGWINCH, OnResize, SA_RESTART);
    Install(SIGXFSZ, SIG_IGN, 0);
    raw = 1;
    tcsetattr(descriptor, TCSADRAIN, &rawSettings);
}

TerminalAnswers Terminal::Ask(std::string* typed) {
    using Clock = std::chrono::steady_clock;
    Write(kTerminalQueries);
    AnswerReader reader;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(1500);
    while (!reader.answers().complete) {
        auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) break;
        struct pollfd input = {descriptor, POLLIN, 0};
        int ready = poll(&input, 1, int(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        std::string bytes = Read();
        reader.Feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), typed);
    }
    reader.Finish(typed);
    return reader.answers();
}

void Terminal::SetCursorStyleToRestore(int style) { cursorStyle = style; }
void Terminal::NoteCursorShapeSet() { cursorShapeSet = 1; }
void Terminal::NotePaletteSet() { paletteSet = 1; }

void Terminal::SetPromptRow(int row) { promptRow = row; }

void Terminal::Restore(int row) {
    promptRow = row;
    GiveBack();
}

void Terminal::HangUp() {
    GiveBack();
    Install(SIGHUP, SIG_DFL, 0);
    raise(SIGHUP);
    Unblock(SIGHUP);
    _exit(128 + SIGHUP);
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

void Terminal::Write(const std::string& bytes) {
    // The handlers wait until the bytes are out: a frame is never cut short by the hand-back,
    // which so never has to end one.
    sigset_t all, before;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &before);
    bool written = WriteAll(bytes.data(), bytes.size());
    sigprocmask(SIG_SETMASK, &before, nullptr);
    if (!written) HangUp();
}

bool Terminal::InputWaiting() const {
    struct pollfd input = {descriptor, POLLIN, 0};
    return poll(&input, 1, 0) > 0;
}

std::string Terminal::Read() {
    if (!InputWaiting()) return "";
    char bytes[256];
    ssize_t n;
    do n = read(descriptor, bytes, sizeof bytes);
    while (n < 0 && errno == EINTR);
    if (n < 0 && errno == EAGAIN) return "";
    // Readable yet nothing to read: the terminal hung up.
    if (n <= 0) HangUp();
    return std::string(bytes, size_t(n));
}

void Terminal::DiscardInput() { tcflush(descriptor, TCIFLUSH); }

bool Terminal::TakeInterrupt() { return Take(interrupted); }
bool Terminal::TakeResize() { return Take(resized); }
bool Terminal::TakeContinue() { return Take(continued); }

void Terminal::Resume() {
    if (!raw) tcgetattr(descriptor, &saved);
    // In the background this stops the process (SIGTTOU) until it is in the foreground again.
    tcsetattr(descriptor, TCSADRAIN, &rawSettings);
    raw = 1;
}

}  // namespace host
