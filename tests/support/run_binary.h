// The river executable under test, and running it to its end in a given directory with given
// standard input, collecting its standard output and exit status.
#pragma once

#include <string>
#include <vector>

#include "support/child_process.h"

namespace river::test {

// The path of the binary under test: RIVER_TEST_BINARY when set, else the one CMake built.
std::string RiverBinary();

// The command that starts the binary under test: RIVER_TEST_RUNNER (an emulator such as wine)
// when set, then RiverBinary().
std::vector<std::string> RiverCommand();

// Whether the binary under test is a Windows program (its name ends in ".exe"), whose standard
// output ends its lines with "\r\n" as text-mode output does on Windows.
bool WindowsBinary();

// The output of a Windows program with its "\r\n" line ends turned into "\n", so that one
// expected text serves both builds. A bare "\n" there is a fault, and fails the running test.
std::string UnixLineEnds(const std::string& out);

// Runs the binary; the output of a Windows program comes back with UnixLineEnds.
RunResult RunRiverIn(const std::string& directory, const std::vector<std::string>& args,
                     const std::string& input = std::string());

}  // namespace river::test
