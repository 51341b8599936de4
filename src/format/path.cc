// SplitPath and MergePath. Paths of any length are taken whole; a separator or ":" that is the
// second byte of a double-byte character is an ordinary byte.
#include "format/path.h"

#include <cstddef>

namespace river {
namespace {

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

bool Lead(LeadByteTest isLead, char c) {
  return isLead != nullptr && isLead(static_cast<unsigned char>(c));
}

// True when the byte at `index` of `text` is the second byte of a double-byte character.
bool IsTrailByte(const std::string& text, size_t index, LeadByteTest isLead) {
  size_t i = 0;
  while (i < index) i += Lead(isLead, text[i]) && i + 1 < text.size() ? 2 : 1;
  return i != index;
}

}  // namespace

PathParts SplitPath(const std::string& path, LeadByteTest isLead) {
  PathParts parts;
  size_t start = path.find_first_not_of(' ');
  if (start == std::string::npos) return parts;
  const std::string text = path.substr(start);

  size_t pos = 0;
  if (text.size() >= 2 && text[1] == ':' && !Lead(isLead, text[0])) {
    parts.drive = text.substr(0, 2);
    pos = 2;
  }

  // The last separator after the drive, stepping over double-byte characters.
  size_t nameStart = pos;
  for (size_t i = pos; i < text.size();) {
    if (Lead(isLead, text[i]) && i + 1 < text.size()) {
      i += 2;
      continue;
    }
    if (IsSeparator(text[i])) nameStart = i + 1;
    ++i;
  }
  std::string last = text.substr(nameStart);
  if (last == "." || last == "..") {
    parts.directory = text.substr(pos);
    return parts;
  }
  parts.directory = text.substr(pos, nameStart - pos);

  size_t dot = std::string::npos;
  for (size_t i = 0; i < last.size();) {
    if (Lead(isLead, last[i]) && i + 1 < last.size()) {
      i += 2;
      continue;
    }
    if (last[i] == '.') dot = i;
    ++i;
  }
  parts.name = last.substr(0, dot);
  if (dot != std::string::npos) parts.extension = last.substr(dot);
  return parts;
}

std::string MergePath(const std::string& drive, const std::string& directory,
                      const std::string& name, const std::string& extension, LeadByteTest isLead) {
  std::string path;
  if (!drive.empty()) {
    path += drive[0];
    path += ':';
  }
  if (!directory.empty()) {
    path += directory;
    const size_t lastIndex = directory.size() - 1;
    const bool endsInSeparator =
        IsSeparator(directory[lastIndex]) && !IsTrailByte(directory, lastIndex, isLead);
    if (!endsInSeparator) path += '\\';
  }
  path += name;
  if (!extension.empty()) {
    if (extension[0] != '.') path += '.';
    path += extension;
  }
  return path;
}

std::string AsciiLowerCase(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

}  // namespace river
