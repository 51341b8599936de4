// Removal of the build's temporary file when the process is interrupted or terminated, and the
// restoring of the terminal in that case.
#pragma once

#include <string>

namespace river {

// From now until ForgetTempFile, an interrupt or termination signal removes `path` before the
// process ends with that signal.
void GuardTempFile(const std::string& path);
void ForgetTempFile();

// Between HoldSignals and ReleaseSignals, interrupt and termination signals wait, so that a
// temporary file can be created and guarded as one step. The two calls come in pairs and do
// not nest.
void HoldSignals();
void ReleaseSignals();

// Called by the console while it holds the terminal in single-key mode, so that a signal puts
// the terminal back first. `saved` points at the platform's saved terminal state, or nullptr.
void GuardTerminal(const void* saved);

#if defined(_WIN32)
// Called by the program's start while the console's output code page is switched, so that a
// console event that ends the process puts it back first. `saved` points at the code page to
// restore, or nullptr once it is restored.
void GuardConsoleOutput(const unsigned* saved);
#endif

}  // namespace river
