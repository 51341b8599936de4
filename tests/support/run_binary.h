// Runs the river executable as a separate process in a given directory, with given standard
// input, and collects its standard output and exit status.
#pragma once

#include <string>
#include <vector>

namespace river::test {

struct RunResult {
  std::string out;
  int status = -1;  // the exit status, or 128 + the signal that ended the process
};

// The path of the binary under test: RIVER_TEST_BINARY when set, else the one CMake built.
std::string RiverBinary();

RunResult RunRiverIn(const std::string& directory, const std::vector<std::string>& args,
                     const std::string& input = std::string());

}  // namespace river::test
