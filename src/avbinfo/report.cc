// The names under which the parts of a report are shown: the avatar's name and each group's.
#include "avbinfo/report.h"

#include "platform/code_page.h"
#include "platform/console.h"

namespace river {
namespace {

bool IsPrintableAscii(unsigned char byte) {
  return byte >= 0x20 && byte <= 0x7e;
}

// Whether UTF-8 `text` holds no control character, C0 or C1.
bool NoControls(const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte == 0x7f) return false;
    if (byte == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xa0) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::string PrintableName(const std::string& name) {
  bool ascii = true;
  for (const char c : name) ascii = ascii && IsPrintableAscii(static_cast<unsigned char>(c));
  if (ascii) return name;
  // The old editor stored the name in the system's code page, for Japanese users 932.
  std::string decoded;
  if (Utf8FromCodePage932(name, &decoded) && NoControls(decoded)) return decoded;
  std::string out;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    out += IsPrintableAscii(byte) ? std::string(1, c) : Fmt("\\x%02X", byte);
  }
  return out;
}

std::string GroupName(const TableInfo& table, size_t group) {
  const std::string kind = table.label.substr(0, table.label.find(' '));
  return (kind == "table" ? std::string() : kind + " ") + "group " + std::to_string(group);
}

}  // namespace river
