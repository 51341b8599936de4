// Why a call of the platform layer failed, in the system's own words. A function of this layer
// that promises it (file.h and temp_file.h say which) leaves the cause of its failure behind,
// as the system gave it: errno on POSIX; on Windows the system's last error (GetLastError), or
// errno where the C library failed. The caller clears the cause before the call and reads it
// right after, with no other call of this layer between:
//   ClearSystemError();
//   if (!MakeDirectory(path)) reason = SystemError();
#pragma once

#include <string>

namespace river {

void ClearSystemError();

// The cause left by the failed call: strerror's text on POSIX ("Permission denied"); on Windows
// the system's message (FormatMessageW), in the user's language where Windows has it in that
// language, without the line end and full stop after it. Empty when the call left no cause.
std::string SystemError();

}  // namespace river
