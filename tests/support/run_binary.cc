// Process launching for end-to-end tests. RIVER_TEST_RUNNER, when set, is a command put in front
// of the binary (an emulator, for example); a Windows binary has its line ends made "\n".
#include "support/run_binary.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace river::test {

std::string RiverBinary() {
  const char* binary = std::getenv("RIVER_TEST_BINARY");
  return binary != nullptr && *binary != '\0' ? binary : RIVER_BINARY;
}

std::vector<std::string> RiverCommand() {
  std::vector<std::string> command;
  if (const char* runner = std::getenv("RIVER_TEST_RUNNER"); runner != nullptr && *runner) {
    command.push_back(runner);
  }
  command.push_back(RiverBinary());
  return command;
}

bool WindowsBinary() {
  const std::string binary = RiverBinary();
  if (binary.size() < 4) return false;
  std::string suffix = binary.substr(binary.size() - 4);
  for (char& c : suffix) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return suffix == ".exe";
}

std::string UnixLineEnds(const std::string& out) {
  std::string text;
  for (size_t i = 0; i < out.size(); ++i) {
    if (out[i] == '\r' && i + 1 < out.size() && out[i + 1] == '\n') continue;
    if (out[i] == '\n' && (i == 0 || out[i - 1] != '\r')) {
      ADD_FAILURE() << "a line of a Windows program ends in a bare \\n at byte " << i << ":\n"
                    << out;
    }
    text += out[i];
  }
  return text;
}

RunResult RunRiverIn(const std::string& directory, const std::vector<std::string>& args,
                     const std::string& input) {
  ChildOptions options{directory, RiverCommand()};
  options.command.insert(options.command.end(), args.begin(), args.end());
  ChildProcess child(options);
  // A program that ends without reading its input leaves the rest unwritten.
  if (!input.empty()) (void)child.Send(input);
  child.CloseInput();
  RunResult result = child.Wait(-1);
  if (WindowsBinary()) result.out = UnixLineEnds(result.out);
  return result;
}

}  // namespace river::test
