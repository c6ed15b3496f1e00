// The signals that end the process, for the front ends that keep no terminal (the headless
// runner, the window): on each, the files that the emulated drive is writing are removed, so
// that their entries keep the files they held, and the signal then takes the course it had.
#pragma once

namespace host {

// Installs the handlers; a signal that was ignored at start stays ignored. A front end that
// takes one of these signals itself (the window's SIGINT) installs its handler afterwards.
void RemoveUnfinishedFilesOnSignals();

}  // namespace host
