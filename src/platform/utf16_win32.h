// Paths and texts are UTF-8 inside the program; Windows takes and gives UTF-16. The conversions
// between the two, which refuse what is no valid text in either, and the form of a path that the
// wide file functions accept at any length.
#pragma once

#include <string>

namespace river {

// UTF-16 of the UTF-8 `text`; false, and `wide` unchanged, when `text` is no valid UTF-8.
bool WideFromUtf8(const std::string& text, std::wstring* wide);

// UTF-8 of `length` UTF-16 units at `wide`; false, and `text` unchanged, when they hold an
// unpaired surrogate.
bool Utf8FromWide(const wchar_t* wide, size_t length, std::string* text);

// `path` (UTF-8, either separator, relative or absolute) as the wide file functions take it: as
// it stands while its full form fits within MAX_PATH, otherwise that full form made absolute with
// backslashes and given the "\\?\" prefix ("\\?\UNC\" for a share), which lifts the limit. Empty,
// which no file function accepts, when `path` is no valid UTF-8.
std::wstring SystemPath(const std::string& path);

}  // namespace river
