// The avbinfo command line: arguments, the usage text, one report per file and the exit status.
#pragma once

#include <cstdio>

namespace river {

// Exit statuses: every file sound, a file with layout problems, a file unreadable or no AVB
// (or a wrong command line).
constexpr int kInfoSound = 0;
constexpr int kInfoProblems = 1;
constexpr int kInfoFailure = 2;

int RunAvbinfo(int argc, const char* const* argv, std::FILE* out, std::FILE* err);

}  // namespace river
