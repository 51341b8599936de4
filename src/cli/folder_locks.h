// The folders in which a run reads, writes and deletes files: the locks that keep other runs out
// of them while it lasts, and the test that easy mode's two base names share one.
#pragma once

#include <initializer_list>
#include <memory>
#include <vector>

#include "format/side_files.h"
#include "platform/console.h"
#include "platform/lock.h"

namespace river {

// The folder locks of one run, released when this goes.
class RunLocks {
 public:
  // Locks every existing folder that a run on these names (null ones left out) uses: that of
  // the base name's suffix paths and that of its side paths, which differ only for a last part
  // "." or "..". Each folder is locked once, all in the order of their identities, so that two
  // runs never wait for each other. For a folder that another run holds, one line to `report`
  // says so before the wait. A folder that cannot be opened (there is none, or it may not be read)
  // or locked is left unlocked, and the run finds out on its own what it can do there.
  explicit RunLocks(std::initializer_list<const RunNames*> runs, Reporter& report);
  RunLocks(const RunLocks&) = delete;
  RunLocks& operator=(const RunLocks&) = delete;

 private:
  std::vector<std::unique_ptr<FolderLock>> locks_;
};

// True when the side files of `head` and of `body` lie in two existing folders that are not one
// directory, whatever their spelling.
bool SideFoldersDiffer(const RunNames& head, const RunNames& body);

}  // namespace river
