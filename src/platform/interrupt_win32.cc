// Windows console control handling for Ctrl-C, Ctrl-Break, closing the console, logoff and
// shutdown: the handler, which the system runs on a thread of its own, removes the guarded
// temporary file and restores the console's input mode and output code page. After Ctrl-C or
// Ctrl-Break it ends the process at once with STATUS_CONTROL_C_EXIT, as the system's default
// handler does, so the exit status still tells what happened; no exit handler runs on a main
// thread stopped mid-step. In the other cases the system ends the process when the handler
// returns.
#include <windows.h>

#include <string>

#include "platform/interrupt.h"
#include "platform/utf16_win32.h"

namespace river {
namespace {

// Guards every field below against the handler's thread.
CRITICAL_SECTION gLock;
std::wstring* gTempName = nullptr;
bool gHaveTemp = false;
DWORD gSavedMode = 0;
bool gHaveMode = false;
UINT gSavedOutputPage = 0;
bool gHaveOutputPage = false;
bool gInstalled = false;

BOOL WINAPI OnControl(DWORD event) {
  EnterCriticalSection(&gLock);
  // The file is open with delete sharing: it goes when the process closes it on the way out.
  if (gHaveTemp) DeleteFileW(gTempName->c_str());
  if (gHaveMode) SetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), gSavedMode);
  if (gHaveOutputPage) SetConsoleOutputCP(gSavedOutputPage);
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
  gTempName = new std::wstring();
  SetConsoleCtrlHandler(OnControl, TRUE);
}

}  // namespace

void GuardTempFile(const std::string& path) {
  InstallOnce();
  EnterCriticalSection(&gLock);
  // Converted here, so that the handler makes no allocation.
  *gTempName = SystemPath(path);
  gHaveTemp = !gTempName->empty();
  LeaveCriticalSection(&gLock);
}

void ForgetTempFile() {
  if (!gInstalled) return;
  EnterCriticalSection(&gLock);
  gHaveTemp = false;
  LeaveCriticalSection(&gLock);
}

// Holding the lock keeps the handler's thread waiting until the new file is guarded.
void HoldSignals() {
  InstallOnce();
  EnterCriticalSection(&gLock);
}

void ReleaseSignals() {
  LeaveCriticalSection(&gLock);
}

void GuardTerminal(const void* saved) {
  InstallOnce();
  EnterCriticalSection(&gLock);
  gHaveMode = saved != nullptr;
  if (gHaveMode) gSavedMode = *static_cast<const DWORD*>(saved);
  LeaveCriticalSection(&gLock);
}

void GuardConsoleOutput(const unsigned* saved) {
  InstallOnce();
  EnterCriticalSection(&gLock);
  gHaveOutputPage = saved != nullptr;
  if (gHaveOutputPage) gSavedOutputPage = *saved;
  LeaveCriticalSection(&gLock);
}

}  // namespace river
