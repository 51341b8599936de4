// Windows console control handling for Ctrl-C, Ctrl-Break, closing the console, logoff and
// shutdown: the handler, which the system runs on a thread of its own, runs the cleanup and
// restores the console mode. After Ctrl-C or Ctrl-Break it ends the process at once with
// STATUS_CONTROL_C_EXIT, as the system's default handler does, so the exit status still tells
// what happened; no exit handler runs on a main thread stopped mid-step. In the other cases the
// system ends the process when the handler returns. The handler is in place from the program's
// start, so that a Ctrl-C before the first cleanup is set ends it the same way, whatever default
// handler the system has (wine's ends a program with status 0).
#include <windows.h>

#include "platform/interrupt.h"

namespace river {
namespace {

// Guards every field below against the handler's thread.
CRITICAL_SECTION gLock;
InterruptCleanup gCleanup = nullptr;
DWORD gSavedMode = 0;
bool gHaveMode = false;
bool gInstalled = false;

BOOL WINAPI OnControl(DWORD event) {
  EnterCriticalSection(&gLock);
  if (gCleanup != nullptr) gCleanup();
  if (gHaveMode) SetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), gSavedMode);
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
    TerminateProcess(GetCurrentProcess(), STATUS_CONTROL_C_EXIT);
  }
  LeaveCriticalSection(&gLock);
  return FALSE;
}

void InstallOnce() {
  if (gInstalled) return;
  gInstalled = true;
  InitializeCriticalSection(&gLock);
  SetConsoleCtrlHandler(OnControl, TRUE);
}

// Installed before the program's main function runs.
const bool gInstalledAtStart = (InstallOnce(), true);

}  // namespace

void SetInterruptCleanup(InterruptCleanup cleanup) {
  HoldSignals();
  gCleanup = cleanup;
  ReleaseSignals();
}

// Holding the lock keeps the handler's thread waiting.
void HoldSignals() {
  InstallOnce();
  EnterCriticalSection(&gLock);
}

void ReleaseSignals() {
  LeaveCriticalSection(&gLock);
}

void EnterSingleKeyMode(const void* saved, const void* single) {
  HoldSignals();
  gSavedMode = *static_cast<const DWORD*>(saved);
  gHaveMode = true;
  SetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), *static_cast<const DWORD*>(single));
  ReleaseSignals();
}

void LeaveSingleKeyMode() {
  HoldSignals();
  if (gHaveMode) SetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), gSavedMode);
  gHaveMode = false;
  ReleaseSignals();
}

}  // namespace river
