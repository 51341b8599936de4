// Paths and texts are UTF-8 inside the program; Windows takes and gives UTF-16. The conversions
// between the two, which refuse what is no valid text in either, the form of a path that the
// wide file functions accept at any length, and what the system tells of the entry it names.
#pragma once

#include <cstdint>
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

// What the system tells of one file or folder.
struct EntryFacts {
  bool onDisk = false;     // a file or folder on a disk, not a device or a pipe
  bool directory = false;  // a folder
  uint32_t volume = 0;     // the volume's serial number
  uint64_t index = 0;      // the file index, which tells the entry from every other on its volume
};

// The facts of the entry at `path` (as SystemPath gives it), opened without access, which opens
// a folder too and shares it with every other user; false when it cannot be opened or told.
bool GetEntryFacts(const std::wstring& path, EntryFacts* facts);

}  // namespace river
