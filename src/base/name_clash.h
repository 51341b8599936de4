// Why a looked-up name has no entry to choose, as the file layer finds it and every layer puts
// it into words. Plain data, so that the words need not know the system.
#pragma once

#include <string>

namespace river {

// Two entries of one directory whose names equal it ignoring ASCII case, the first two in byte
// order, when no entry has that name exactly: such a name is ambiguous, since either could be an
// unrelated file. Or `unlisted`: no entry has the name exactly and the directory, which exists,
// may not be read to look for it in another case, so river cannot know whether one stands there.
struct NameClash {
  std::string first;
  std::string second;
  bool unlisted = false;

  bool refused() const { return !first.empty() || unlisted; }
};

}  // namespace river
