// POSIX commands: the program is river, and names are joined by a slash.
#include <cctype>
#include <cstring>
#include <string>

#include "base/paths.h"
#include "platform/shell.h"

namespace river {

const char* RiverCommand() {
  return "river";
}

char SeparatorTypedIn(const std::string&) {
  return '/';
}

std::string TypedInFolder(const std::string& folder, const std::string& name) {
  return JoinPath(folder, name, SeparatorTypedIn(folder), false);
}

std::string QuotedForShell(const std::string& word) {
  // An empty word is not plain: unquoted, it would vanish from the command line instead of
  // arriving as an empty argument.
  bool plain = !word.empty();
  for (const char c : word) {
    // std::isalnum is undefined for negative values other than EOF, which a signed char gives for
    // bytes beyond ASCII.
    const auto byte = static_cast<unsigned char>(c);
    plain = plain &&
            (byte >= 0x80 || std::isalnum(byte) != 0 || std::strchr("-_./:@%+=,", c) != nullptr);
  }
  if (plain) return word;
  std::string quoted = "'";
  // Nothing escapes a quote inside single quotes, so each one closes them, adds \' and reopens:
  // it's becomes 'it'\''s'.
  for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace river
