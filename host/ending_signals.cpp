#include "host/ending_signals.h"

#include <signal.h>
#include <string.h>

#include "machine/emulated/unfinished_files.h"

namespace host {
namespace {

// Every signal whose default action ends the process, but SIGKILL and SIGXFSZ (ignored by the
// drive: a file grown past its limit is a short write); the real-time signals are added at run
// time.
const int kEndingSignals[] = {SIGHUP,    SIGINT,  SIGQUIT,   SIGILL,  SIGTRAP, SIGABRT, SIGBUS,
                              SIGFPE,    SIGUSR1, SIGSEGV,   SIGUSR2, SIGPIPE, SIGALRM, SIGTERM,
                              SIGSTKFLT, SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS};

// What each signal did before: its default, or a handler of the sanitizers'.
struct sigaction previous[NSIG];

// Safe in a signal handler: unlinkat, sigaction and raise. The signal, raised again under its
// earlier action, takes that course once this handler returns; a fault's instruction faults
// again.
void OnEndingSignal(int signal) {
    emulated::RemoveUnfinishedFiles();
    sigaction(signal, &previous[signal], nullptr);
    raise(signal);
}

void Install(int signal) {
    if (sigaction(signal, nullptr, &previous[signal]) != 0) return;
    if (previous[signal].sa_handler == SIG_IGN) return;
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = OnEndingSignal;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}

}  // namespace

void RemoveUnfinishedFilesOnSignals() {
    for (int signal : kEndingSignals) Install(signal);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) Install(signal);
}

}  // namespace host
