// Process launching for end-to-end tests. RIVER_TEST_RUNNER, when set, is a command put in front
// of the binary (an emulator, for example); a Windows binary has its line ends made "\n".
#include "support/run_binary.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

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

void ExecIn(const std::string& directory, std::vector<std::string> command) {
  if (chdir(directory.c_str()) != 0) _exit(126);
  std::vector<char*> argv;
  for (std::string& arg : command) argv.push_back(arg.data());
  argv.push_back(nullptr);
  execvp(argv[0], argv.data());
  _exit(127);
}

RunResult RunRiverIn(const std::string& directory, const std::vector<std::string>& args,
                     const std::string& input) {
  std::vector<std::string> command = RiverCommand();
  command.insert(command.end(), args.begin(), args.end());

  int in[2];
  int out[2];
  if (pipe(in) != 0 || pipe(out) != 0) throw std::runtime_error("pipe failed");
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    dup2(in[0], STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    close(in[0]);
    close(in[1]);
    close(out[0]);
    close(out[1]);
    ExecIn(directory, command);
  }
  close(in[0]);
  close(out[1]);
  signal(SIGPIPE, SIG_IGN);
  if (!input.empty()) (void)!write(in[1], input.data(), input.size());
  close(in[1]);

  RunResult result;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n <= 0) break;
    result.out.append(buffer, static_cast<size_t>(n));
  }
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  if (WindowsBinary()) result.out = UnixLineEnds(result.out);
  return result;
}

}  // namespace river::test
