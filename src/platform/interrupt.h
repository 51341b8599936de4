// What happens before a signal ends the process (POSIX: every signal whose default action ends
// it and that can be caught; Windows: the console's control events): the registered cleanup runs,
// the terminal is restored, and the process then ends as that signal ends it, so the exit status
// still tells what happened. And on POSIX, what a stop and a continue do to the terminal while the
// console asks a question.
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

// The console's single-key mode for a question, kept sound across signals. `saved` and `single`
// point at the platform's terminal states (POSIX: termios; Windows: the console input mode): as
// the console found it and as the question wants it. EnterSingleKeyMode sets `single`; until
// LeaveSingleKeyMode, a signal that ends the process puts `saved` back first, and on POSIX a
// stop (Ctrl-Z) puts `saved` back for the time the process is stopped and the continue (fg,
// SIGCONT) sets `single` again, once the process has the terminal. Leaving puts `saved` back,
// in one step that no signal comes between.
void EnterSingleKeyMode(const void* saved, const void* single);
void LeaveSingleKeyMode();

}  // namespace river
