// POSIX signal handling for every catchable signal whose default action ends the process: the
// handler runs the cleanup, restores the terminal, and re-raises the signal with its default
// action. Only async-signal-safe calls are made there.
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>

#include "platform/interrupt.h"

namespace river {
namespace {

// The signals whose default action ends the process, less SIGKILL and SIGSTOP, which cannot be
// caught; the real-time signals are added in InstallOnce. SIGCHLD, SIGCONT, SIGURG, SIGWINCH and
// the stop signals are left alone: by default they do not end it.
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
termios gSavedTerminal;
volatile sig_atomic_t gHaveTerminal = 0;
bool gInstalled = false;

void OnSignal(int sig) {
  if (gCleanup != nullptr) gCleanup();
  if (gHaveTerminal) tcsetattr(STDIN_FILENO, TCSANOW, &gSavedTerminal);
  signal(sig, SIG_DFL);
  raise(sig);  // held until the handler returns, then the default action ends the process
}

void Handle(int sig) {
  struct sigaction previous;
  if (sigaction(sig, nullptr, &previous) != 0) return;
  // A signal that the caller chose to ignore stays ignored, and a handler that a runtime has
  // installed is kept: a sanitizer's for a crash, a fuzzer's for its timer and its interrupts.
  if (previous.sa_handler != SIG_DFL || (previous.sa_flags & SA_SIGINFO) != 0) return;
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = OnSignal;
  sigfillset(&action.sa_mask);
  sigaction(sig, &action, nullptr);
  sigaddset(&gSignalSet, sig);
}

void InstallOnce() {
  if (gInstalled) return;
  gInstalled = true;
  sigemptyset(&gSignalSet);
  for (int sig : kSignals) Handle(sig);
#ifdef SIGRTMIN
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) Handle(sig);
#endif
}

}  // namespace

void SetInterruptCleanup(InterruptCleanup cleanup) {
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

void GuardTerminal(const void* saved) {
  HoldSignals();
  gHaveTerminal = saved != nullptr;
  if (saved != nullptr) gSavedTerminal = *static_cast<const termios*>(saved);
  ReleaseSignals();
}

}  // namespace river
