// Text that old Windows programs stored in the system's code page: for Japanese users code page
// 932 (Shift_JIS with Microsoft's additions). The system's own converter reads it.
#pragma once

#include <string>

namespace river {

// The UTF-8 form of `bytes` read as code page 932; false, and `text` unchanged, when they are no
// valid text in it (a lead byte without its trail byte, a byte that the code page leaves out) or
// the system has no converter for it. Windows converts with MultiByteToWideChar; POSIX (and the
// page's WebAssembly build, on its C library) with iconv, as CP932 or else as SHIFT_JIS.
bool Utf8FromCodePage932(const std::string& bytes, std::string* text);

}  // namespace river
