// The names under which the parts of a report are shown: the avatar's name and each group's.
#include "avbinfo/report.h"

#include "platform/console.h"

namespace river {

std::string PrintableName(const std::string& name) {
  std::string out;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    out += byte >= 0x20 && byte <= 0x7e ? std::string(1, c) : Fmt("\\x%02X", byte);
  }
  return out;
}

std::string GroupName(const TableInfo& table, size_t group) {
  const std::string kind = table.label.substr(0, table.label.find(' '));
  return (kind == "table" ? std::string() : kind + " ") + "group " + std::to_string(group);
}

}  // namespace river
