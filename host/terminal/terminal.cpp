#include "host/terminal/terminal.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <time.h>

#include "machine/emulated/unfinished_files.h"

namespace host {
namespace {

// How long a hand-back waits for the terminal to take more of what is still to be sent and to
// answer another of the queries it was sent: as long as it goes on doing so, but a terminal that
// has stopped reading does not hold the end up.
constexpr int kHandBackMilliseconds = 250;
// Where the terminal answers the primary device attributes query (DA1), one goes with every
// this many bytes sent, between two writes or before a control sequence or string, and the
// terminal is behind while one is not yet answered; an answer still owed after this long is given
// up. The key decoder takes the answers out of the input, as it takes every reply.
constexpr size_t kBytesPerQuery = 1024;
constexpr int64_t kAnswerGivenUpMilliseconds = 2000;
constexpr char kQuery[] = "\x1b[c";

// What the signal handlers need, kept where they can reach it without allocating. The output
// queue and the queries' count change only with the signals blocked, so that a handler sees
// them whole.
int descriptor = -1;
volatile sig_atomic_t raw = 0;
struct termios saved;        // the settings to give back
struct termios rawSettings;  // ours
volatile sig_atomic_t promptRow = 0;
volatile sig_atomic_t cursorStyle = -1;
volatile sig_atomic_t cursorShapeSet = 0;
// The OSC 4 that sets each palette entry back, and the entries set, a bit each.
char paletteRestore[kTerminalColours][48];
volatile sig_atomic_t paletteSet = 0;
volatile sig_atomic_t interrupted = 0;
volatile sig_atomic_t resized = 0;
volatile sig_atomic_t continued = 0;
std::string output;  // what the terminal has not yet taken
bool querying = false;
size_t sinceQuery = 0;  // bytes queued since the last query
unsigned queriesSent = 0, queriesAnswered = 0;
int64_t answerAwaitedSince = 0;  // when the last answer came, or the first query owed went out
// Input that a hand-back read while answers were owed, for Read afterwards.
char keptInput[4096];
size_t keptLength = 0;

int64_t Milliseconds() {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// The signals held while the queue, the queries or a hand-back change, and let go again.
class SignalsHeld {
  public:
    SignalsHeld() {
        sigset_t all;
        sigfillset(&all);
        sigprocmask(SIG_BLOCK, &all, &before_);
    }
    ~SignalsHeld() { sigprocmask(SIG_SETMASK, &before_, nullptr); }

  private:
    sigset_t before_;
};

// Every signal whose default action ends the process, but SIGINT and SIGQUIT (Ctrl+Break),
// SIGXFSZ (ignored) and SIGKILL; the real-time signals are added at run time.
const int kEndingSignals[] = {SIGHUP,    SIGILL,  SIGTRAP, SIGABRT, SIGBUS,  SIGFPE,    SIGUSR1,
                              SIGSEGV,   SIGUSR2, SIGPIPE, SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU,
                              SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS};

// Writes what the terminal takes of the bytes, waiting at most `patience` milliseconds (0: not
// at all) for it to take more: the count written, or -1 when the terminal is gone. Safe inside a
// signal handler.
ssize_t WriteWithin(const char* bytes, size_t count, int patience) {
    size_t done = 0;
    int64_t deadline = Milliseconds() + patience;
    while (done < count) {
        ssize_t n = write(descriptor, bytes + done, count - done);
        if (n > 0) {
            done += size_t(n);
            deadline = Milliseconds() + patience;
        } else if (n < 0 && errno == EAGAIN) {
            int64_t left = deadline - Milliseconds();
            if (left <= 0) break;
            struct pollfd writable = {descriptor, POLLOUT, 0};
            poll(&writable, 1, int(left));
        } else if (n == 0 || errno != EINTR) {
            return -1;
        }
    }
    return ssize_t(done);
}

// Reads what waits, without waiting, into out (room for 256 bytes): the count, or -1 when the
// terminal is gone. Safe inside a signal handler.
ssize_t ReadWaiting(char* out) {
    struct pollfd readable = {descriptor, POLLIN, 0};
    if (poll(&readable, 1, 0) <= 0) return 0;
    ssize_t n;
    do n = read(descriptor, out, 256);
    while (n < 0 && errno == EINTR);
    if (n < 0 && errno == EAGAIN) return 0;
    // Readable yet nothing to read: the terminal hung up.
    if (n <= 0) return -1;
    return n;
}

// While answers to the queries sent are owed, reads what comes, until nothing has for `patience`
// milliseconds, and keeps it for Read, so that the answers do not reach whatever reads the
// terminal next: the key decoder takes them out. Safe inside a signal handler.
void KeepOwedAnswers(int patience) {
    if (queriesAnswered == queriesSent) return;
    while (keptLength + 256 <= sizeof keptInput) {
        struct pollfd readable = {descriptor, POLLIN, 0};
        int ready = poll(&readable, 1, patience);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return;
        ssize_t n = ReadWaiting(keptInput + keptLength);
        if (n <= 0) return;
        keptLength += size_t(n);
    }
}

// A byte string built without allocating, for the signal handlers.
struct Bytes {
    char text[160 + sizeof paletteRestore];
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

// Writes the rest of what was queued, the terminal's settings, colours, palette and cursor back,
// and keeps the input that brings the answers still owed, while the terminal goes on taking and
// answering: one that has stopped has the rest dropped, with the sequence it may cut short (CAN
// ends one) and the synchronized update, and is not waited for again. Still in raw mode, so that
// the answers come as they are typed. Safe inside a signal handler: no allocation, only poll, read,
// write and tcflush.
void HandBack() {
    ssize_t written = WriteWithin(output.data(), output.size(), kHandBackMilliseconds);
    bool dropped = written >= 0 && size_t(written) < output.size();
    output.clear();
    Bytes out;
    if (dropped) {
        tcflush(descriptor, TCOFLUSH);
        // The synchronized update it may have begun ends too (where none was begun, nothing
        // happens).
        out.Add("\x18\x1b[?2026l");
        // The queries dropped will never be answered.
        queriesAnswered = queriesSent;
    }
    out.Add("\x1b[0m");
    for (int entry = 0; entry < kTerminalColours; ++entry) {
        if (paletteSet & 1 << entry) out.Add(paletteRestore[entry]);
    }
    if (cursorShapeSet) {
        out.Add("\x1b[");
        out.AddNumber(cursorStyle < 0 ? 0 : cursorStyle);
        out.Add(" q");
    }
    // A visible cursor, on the line below the program's cursor.
    out.Add("\x1b[?25h\x1b[");
    out.AddNumber(promptRow + 1);
    out.Add(";1H\r\n");
    WriteWithin(out.text, out.length, kHandBackMilliseconds);
    KeepOwedAnswers(kHandBackMilliseconds);
}

// The settings as they were. (The output written so far was processed as it was written: no
// need to wait for it to drain, which a terminal that does not read never lets happen.)
void GiveBackSettings() { tcsetattr(descriptor, TCSANOW, &saved); }

// Safe inside a signal handler.
void GiveBack() {
    if (!raw) return;
    raw = 0;
    HandBack();
    GiveBackSettings();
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
    emulated::RemoveUnfinishedFiles();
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
    // Written without waiting: a terminal that falls behind, or stops reading, never holds the
    // program up.
    descriptor = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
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
    tcsetattr(descriptor, TCSANOW, &rawSettings);
}

void Terminal::QueryWithOutput() { querying = true; }

bool Terminal::TakeQueryAnswer() {
    SignalsHeld held;
    if (queriesAnswered == queriesSent) return false;
    ++queriesAnswered;
    answerAwaitedSince = Milliseconds();
    return true;
}

void Terminal::SetCursorStyleToRestore(int style) { cursorStyle = style; }
void Terminal::NoteCursorShapeSet() { cursorShapeSet = 1; }
void Terminal::SetPaletteToRestore(const std::string (&colours)[kTerminalColours]) {
    for (int entry = 0; entry < kTerminalColours; ++entry) {
        std::string osc = "\x1b]4;" + std::to_string(entry) + ";" + colours[entry] + "\x1b\\";
        bool fits = !colours[entry].empty() && osc.size() < sizeof paletteRestore[entry];
        snprintf(paletteRestore[entry], sizeof paletteRestore[entry], "%s",
                 fits ? osc.c_str() : "");
    }
}
void Terminal::NotePaletteEntriesSet(unsigned entries) { paletteSet = int(entries); }

void Terminal::SetPromptRow(int row) { promptRow = row; }

void Terminal::Restore(int row, std::string leftForTheShell) {
    SignalsHeld held;
    if (!raw) return;
    promptRow = row;
    // Input that comes while answers are still owed may hold them: it is no key for the shell.
    bool answersOwed = queriesAnswered < queriesSent;
    HandBack();
    // The input still unread, and what a stop kept, go behind what the program left unread.
    if (!answersOwed) leftForTheShell.append(keptInput, keptLength);
    keptLength = 0;
    for (char bytes[256];;) {
        ssize_t n = ReadWaiting(bytes);
        if (n <= 0) break;
        if (!answersOwed) leftForTheShell.append(bytes, size_t(n));
    }
    // The terminal's input buffer is empty now: typed into it again, in raw mode as it was read,
    // but the control codes that the line discipline or a shell takes for the end of its input,
    // an interrupt, a suspend or a quit, so that none ends the shell. Where the system lets no
    // program type into its terminal, the input is lost.
    const cc_t kEnding[] = {saved.c_cc[VEOF], saved.c_cc[VINTR], saved.c_cc[VSUSP],
                            saved.c_cc[VQUIT]};
    size_t typedBack = 0;
    for (char byte : leftForTheShell) {
        if (memchr(kEnding, byte, sizeof kEnding) != nullptr && byte != char(_POSIX_VDISABLE))
            continue;
        // The buffer holds 4095 bytes; a paste beyond that stays with the program.
        if (typedBack == 4095 || ioctl(descriptor, TIOCSTI, &byte) != 0) break;
        ++typedBack;
    }
    raw = 0;
    GiveBackSettings();
}

void Terminal::HangUp() {
    emulated::RemoveUnfinishedFiles();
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
    {
        SignalsHeld held;
        if (!querying) {
            output += bytes;
        } else {
            for (size_t i = 0; i < bytes.size(); ++i, ++sinceQuery) {
                // Between writes, and before a control sequence or string, none is cut.
                bool between = i == 0 || (bytes[i] == '\x1b' && i + 1 < bytes.size() &&
                                          (bytes[i + 1] == '[' || bytes[i + 1] == ']'));
                if (sinceQuery >= kBytesPerQuery && between) {
                    if (queriesAnswered == queriesSent) answerAwaitedSince = Milliseconds();
                    output += kQuery;
                    ++queriesSent;
                    sinceQuery = 0;
                }
                output += bytes[i];
            }
        }
    }
    Flush();
}

void Terminal::Flush() {
    ssize_t written;
    {
        SignalsHeld held;
        written = WriteWithin(output.data(), output.size(), 0);
        if (written > 0) output.erase(0, size_t(written));
    }
    if (written < 0) HangUp();
}

bool Terminal::Writing() const { return !output.empty(); }

bool Terminal::Behind() {
    SignalsHeld held;
    if (queriesAnswered < queriesSent &&
        Milliseconds() - answerAwaitedSince > kAnswerGivenUpMilliseconds) {
        queriesAnswered = queriesSent;
    }
    return !output.empty() || queriesAnswered < queriesSent;
}

bool Terminal::InputWaiting() const {
    struct pollfd input = {descriptor, POLLIN, 0};
    return poll(&input, 1, 0) > 0;
}

std::string Terminal::Read() {
    std::string bytes;
    ssize_t n;
    {
        SignalsHeld held;
        bytes.assign(keptInput, keptLength);
        keptLength = 0;
        char read[256];
        n = ReadWaiting(read);
        if (n > 0) bytes.append(read, size_t(n));
    }
    if (n < 0) HangUp();
    return bytes;
}

bool Terminal::TakeInterrupt() { return Take(interrupted); }
bool Terminal::TakeResize() { return Take(resized); }
bool Terminal::TakeContinue() { return Take(continued); }

void Terminal::Resume() {
    if (!raw) tcgetattr(descriptor, &saved);
    // In the background this stops the process (SIGTTOU) until it is in the foreground again.
    tcsetattr(descriptor, TCSANOW, &rawSettings);
    raw = 1;
}

}  // namespace host
