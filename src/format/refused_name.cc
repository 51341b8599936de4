// river's lines for a refused name, from the texts of messages.h.
#include "format/refused_name.h"

#include "base/text.h"
#include "format/messages.h"

namespace river {

std::string RefusedNameLines(const std::string& path, const NameClash& clash) {
  std::string lines;
  if (clash.unlisted) lines += Fmt(kFolderUnlisted, path.c_str());
  if (!clash.first.empty()) {
    lines += Fmt(kAmbiguousName, path.c_str(), clash.first.c_str(), clash.second.c_str());
  }
  return lines;
}

}  // namespace river
