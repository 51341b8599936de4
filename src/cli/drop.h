// Files dropped on river.exe in Explorer: Windows starts it alone in a new console with their
// full paths as its arguments, in no set order. Two AVBs are told apart by the icon that only a
// head holds and converted as easy mode converts them; anything else gets a sentence that says
// what to drop.
#pragma once

#include <string>

namespace river {

// Whether a program alone in its console was given files rather than a mode: its first
// argument is an existing file whose name ends in ".avb" (in any case).
bool IsDrop(int argc, const char* const* argv);

// What a drop does: easy mode on the two base names (`sentence` null), or the sentence alone,
// in Japanese when `japanese`.
struct DropPlan {
  std::string head;
  std::string body;
  const char* sentence = nullptr;
};

DropPlan PlanDrop(int argc, const char* const* argv, bool japanese);

}  // namespace river
