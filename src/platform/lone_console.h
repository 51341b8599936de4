// A console program that Windows starts on a console of its own, as a double-click does, loses
// its window the moment it ends: such a program asks for a key before it ends. On POSIX no
// program has a console of its own.
#pragma once

namespace river {

// Whether the program is the only process of its console and both its standard input and its
// standard output are that console. Started from cmd, a script or a pipe, it is not.
bool AloneInConsole();

// Prints `line` on the console and waits for a key.
void WaitForKey(const char* line);

}  // namespace river
