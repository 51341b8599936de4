// POSIX signal handling for SIGINT, SIGTERM and SIGHUP: the handler runs the cleanup, restores
// the terminal, and re-raises the signal with its default action. Only async-signal-safe calls
// are made there.
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>

#include "platform/interrupt.h"

namespace river {
namespace {

const int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

sigset_t gSignalSet;  // kSignals as a set, built once
sigset_t gHeldMask;   // the mask before HoldSignals
volatile InterruptCleanup gCleanup = nullptr;
termios gSavedTerminal;
volatile sig_atomic_t gHaveTerminal = 0;
bool gInstalled = false;

void OnSignal(int sig) {
  if (gCleanup != nullptr) gCleanup();
  if (gHaveTerminal) tcsetattr(STDIN_FILENO, TCSANOW, &gSavedTerminal);
  signal(sig, SIG_DFL);
  raise(sig);
}

void InstallOnce() {
  if (gInstalled) return;
  gInstalled = true;
  sigemptyset(&gSignalSet);
  for (int sig : kSignals) sigaddset(&gSignalSet, sig);
  for (int sig : kSignals) {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = OnSignal;
    sigfillset(&action.sa_mask);
    struct sigaction previous;
    sigaction(sig, nullptr, &previous);
    // A signal that the caller chose to ignore stays ignored.
    if (previous.sa_handler != SIG_IGN) sigaction(sig, &action, nullptr);
  }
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
