// POSIX signal handling for SIGINT, SIGTERM and SIGHUP: the handler removes the guarded
// temporary file, restores the terminal, and re-raises the signal with its default action so
// the exit status still tells what happened. Only async-signal-safe calls are made there.
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "platform/interrupt.h"

namespace river {
namespace {

const int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The guarded name lives in a buffer owned here; the handler only reads the pointer.
std::vector<char>* gTempName = nullptr;
volatile sig_atomic_t gHaveTemp = 0;
termios gSavedTerminal;
volatile sig_atomic_t gHaveTerminal = 0;
bool gInstalled = false;

void OnSignal(int sig) {
  if (gHaveTemp) unlink(gTempName->data());
  if (gHaveTerminal) tcsetattr(STDIN_FILENO, TCSANOW, &gSavedTerminal);
  signal(sig, SIG_DFL);
  raise(sig);
}

void InstallOnce() {
  if (gInstalled) return;
  gInstalled = true;
  gTempName = new std::vector<char>();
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

// Keeps the handler away while the guarded state changes.
class SignalBlock {
 public:
  SignalBlock() {
    sigset_t all;
    sigemptyset(&all);
    for (int sig : kSignals) sigaddset(&all, sig);
    sigprocmask(SIG_BLOCK, &all, &old_);
  }
  ~SignalBlock() { sigprocmask(SIG_SETMASK, &old_, nullptr); }

 private:
  sigset_t old_;
};

}  // namespace

void GuardTempFile(const std::string& path) {
  InstallOnce();
  SignalBlock block;
  gTempName->assign(path.begin(), path.end());
  gTempName->push_back('\0');
  gHaveTemp = 1;
}

void ForgetTempFile() {
  if (!gInstalled) return;
  SignalBlock block;
  gHaveTemp = 0;
}

namespace {
sigset_t gHeldMask;
}  // namespace

void HoldSignals() {
  sigset_t all;
  sigemptyset(&all);
  for (int sig : kSignals) sigaddset(&all, sig);
  sigprocmask(SIG_BLOCK, &all, &gHeldMask);
}

void ReleaseSignals() { sigprocmask(SIG_SETMASK, &gHeldMask, nullptr); }

void GuardTerminal(const void* saved) {
  InstallOnce();
  SignalBlock block;
  if (saved == nullptr) {
    gHaveTerminal = 0;
    return;
  }
  gSavedTerminal = *static_cast<const termios*>(saved);
  gHaveTerminal = 1;
}

}  // namespace river
