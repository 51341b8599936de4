// POSIX signal handling for every catchable signal whose default action ends the process: the
// handler runs the cleanup, restores the terminal, and re-raises the signal with its default
// action. While a question holds the terminal in single-key mode, a stop (SIGTSTP) restores the
// terminal before the process stops and a continue (SIGCONT) sets single-key mode again. Only
// async-signal-safe calls are made in the handlers.
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/interrupt.h"

namespace river {
namespace {

// The signals whose default action ends the process, less SIGKILL and SIGSTOP, which cannot be
// caught; the real-time signals are added in InstallOnce. SIGCHLD, SIGURG, SIGWINCH, SIGTTIN and
// SIGTTOU are left alone: by default they do not end it, and the last two come only to a
// process that does not have the terminal. SIGTSTP and SIGCONT have handlers of their own.
const int kSignals[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,  SIGUSR1, SIGSEGV,
    SIGUSR2,   SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS,
#ifdef __linux__
    SIGSTKFLT, SIGIO,   SIGPWR,  // on other systems SIGIO and SIGPWR are ignored by default
#endif
#ifdef SIGEMT
    SIGEMT,
#endif
};

sigset_t gSignalSet;  // the signals handled here, built once
sigset_t gHeldMask;   // the mask before HoldSignals
volatile InterruptCleanup gCleanup = nullptr;
termios gSavedTerminal;   // the terminal as the console found it
termios gSingleTerminal;  // the terminal as the question sets it
volatile sig_atomic_t gHaveTerminal = 0;
bool gInstalled = false;

void OnSignal(int sig) {
  if (gCleanup != nullptr) gCleanup();
  if (gHaveTerminal) tcsetattr(STDIN_FILENO, TCSANOW, &gSavedTerminal);
  signal(sig, SIG_DFL);
  raise(sig);  // held until the handler returns, then the default action ends the process
}

// Single-key mode again, once the process is back in the foreground: a process that was
// continued in the background must not change the settings of the shell that has the terminal
// (it stops at its next read, and the continue that follows comes back here).
void ReapplySingleKeyMode() {
  if (!gHaveTerminal) return;
  const pid_t foreground = tcgetpgrp(STDIN_FILENO);
  if (foreground != -1 && foreground == getpgrp()) {
    tcsetattr(STDIN_FILENO, TCSANOW, &gSingleTerminal);
  }
}

void OnStop(int sig);

// The handlers of a stop and a continue return, so the calls they come between go on as if
// nothing had happened: a write to a full pipe, a wait for a lock.
void SetHandler(int sig, void (*handler)(int)) {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = handler;
  sigfillset(&action.sa_mask);
  if (sig == SIGTSTP || sig == SIGCONT) action.sa_flags = SA_RESTART;
  sigaction(sig, &action, nullptr);
}

// Ctrl-Z: the terminal goes back to how the user had it, then the process stops as it would
// have without this handler. In a process group that no shell controls (an orphaned one) the
// system discards the stop, and the question goes on at once.
void OnStop(int sig) {
  const int savedErrno = errno;
  if (gHaveTerminal) tcsetattr(STDIN_FILENO, TCSANOW, &gSavedTerminal);
  signal(sig, SIG_DFL);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, sig);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  raise(sig);  // the process stops here until it is continued
  sigprocmask(SIG_BLOCK, &stop, nullptr);
  SetHandler(sig, OnStop);
  ReapplySingleKeyMode();
  errno = savedErrno;
}

// Continued, also after a stop that no handler saw (SIGSTOP, or SIGTTIN in the background).
void OnContinue(int) {
  const int savedErrno = errno;
  ReapplySingleKeyMode();
  errno = savedErrno;
}

void Handle(int sig, void (*handler)(int)) {
  struct sigaction previous;
  if (sigaction(sig, nullptr, &previous) != 0) return;
  // A signal that the caller chose to ignore stays ignored, and a handler that a runtime has
  // installed is kept: a sanitizer's for a crash, a fuzzer's for its timer and its interrupts.
  if (previous.sa_handler != SIG_DFL || (previous.sa_flags & SA_SIGINFO) != 0) return;
  SetHandler(sig, handler);
  sigaddset(&gSignalSet, sig);
}

void InstallOnce() {
  if (gInstalled) return;
  gInstalled = true;
  sigemptyset(&gSignalSet);
  for (int sig : kSignals) Handle(sig, OnSignal);
#ifdef SIGRTMIN
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) Handle(sig, OnSignal);
#endif
  Handle(SIGTSTP, OnStop);
  Handle(SIGCONT, OnContinue);
}

}  // namespace

void SetInterruptCleanup(InterruptCleanup cleanup) {
  // Set anew for every temporary file, and nearly always to the same one: only the handler reads
  // it, so it may be compared outside the held signals.
  if (gCleanup == cleanup) return;
  HoldSignals();
  gCleanup = cleanup;
  ReleaseSignals();
}

void HoldSignals() {
  InstallOnce();
  sigprocmask(SIG_BLOCK, &gSignalSet, &gHeldMask);
}

void ReleaseSignals() {
  sigprocmask(SIG_SETMASK, &gHeldMask, nullptr);
}

void EnterSingleKeyMode(const void* saved, const void* single) {
  HoldSignals();
  gSavedTerminal = *static_cast<const termios*>(saved);
  gSingleTerminal = *static_cast<const termios*>(single);
  gHaveTerminal = 1;
  tcsetattr(STDIN_FILENO, TCSANOW, &gSingleTerminal);
  ReleaseSignals();
}

void LeaveSingleKeyMode() {
  HoldSignals();
  if (gHaveTerminal) tcsetattr(STDIN_FILENO, TCSANOW, &gSavedTerminal);
  gHaveTerminal = 0;
  ReleaseSignals();
}

}  // namespace river
