// What happens before a signal ends the process (POSIX: SIGINT, SIGTERM and SIGHUP; Windows: the
// console's control events): the registered cleanup runs, the terminal is restored, and the
// process then ends as that signal ends it, so the exit status still tells what happened.
#pragma once

namespace river {

// Run by the handler: on POSIX inside the signal handler, so it makes only async-signal-safe
// calls and reads only state that changed between HoldSignals and ReleaseSignals.
using InterruptCleanup = void (*)();

// Installs the handler once and makes `cleanup` the one it runs.
void SetInterruptCleanup(InterruptCleanup cleanup);

// Between HoldSignals and ReleaseSignals the handler waits, so that the state it reads changes
// as one step. The two calls come in pairs and do not nest.
void HoldSignals();
void ReleaseSignals();

// Called by the console while it holds the terminal in single-key mode, so that a signal puts
// the terminal back first. `saved` points at the platform's saved terminal state, or nullptr.
void GuardTerminal(const void* saved);

}  // namespace river
