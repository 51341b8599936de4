// How a person types a command on this platform: the name of river's program, the separator
// that joins a name to a folder in what they type, and the quotes a word needs there.
#pragma once

#include <string>

namespace river {

// "river.exe" on Windows, "river" elsewhere.
const char* RiverCommand();

// The separator that joins a name to `folder` as its user typed it: on Windows the last one that
// the folder holds (a backslash when it holds none), elsewhere a slash.
char SeparatorTypedIn(const std::string& folder);

// `name` inside `folder` as its user types it: joined by SeparatorTypedIn, except to a folder that
// is empty or ends in a separator, or on Windows to a drive alone ("C:", that drive's current
// directory); elsewhere "x:" is a folder like any other.
std::string TypedInFolder(const std::string& folder, const std::string& name);

// `word` as it is typed in the platform's shell to reach a program as one argument, unchanged:
// as it is when the shell takes it so, otherwise quoted. On Windows cmd's double quotes around a
// word that holds a space, a tab or one of &|<>^(),;= (backslashes before the closing quote
// doubled, as the program's argument parsing wants); elsewhere the POSIX shell's single quotes
// around a word that holds anything but letters, digits, bytes beyond ASCII and -_./:@%+=,
// (a single quote inside written '\'').
std::string QuotedForShell(const std::string& word);

}  // namespace river
