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

// `word` as it is typed in the platform's shell to reach a program as one argument, unchanged:
// as it is when the shell takes it so, otherwise quoted. On Windows cmd's double quotes around a
// word that holds a space, a tab or one of &|<>^(),;= (backslashes before the closing quote
// doubled, as the program's argument parsing wants); elsewhere the POSIX shell's single quotes
// around a word that holds anything but letters, digits, bytes beyond ASCII and -_./:@%+=,
// (a single quote inside written '\'').
std::string QuotedForShell(const std::string& word);

}  // namespace river
