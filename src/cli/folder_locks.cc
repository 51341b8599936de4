// Folder locks of a run and the one-folder test of easy mode.
#include "cli/folder_locks.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

#include "format/messages.h"
#include "format/side_files.h"
#include "platform/console.h"
#include "platform/file.h"

namespace river {
namespace {

// The folder that holds `path`, as typed: the file layer's directory part, which on POSIX has
// its backslashes turned into slashes but keeps every byte's place.
std::string FolderOf(const std::string& path) {
  return path.substr(0, DirectoryOf(path).size());
}

std::string SideFolderOf(const RunNames& names) {
  return FolderOf(names.bodyHeader);
}

}  // namespace

RunLocks::RunLocks(std::initializer_list<const RunNames*> runs, Reporter& report) {
  std::vector<std::pair<std::unique_ptr<FolderLock>, std::string>> folders;
  for (const RunNames* names : runs) {
    if (names == nullptr) continue;
    for (const std::string& folder : {FolderOf(names->splitAvb), SideFolderOf(*names)}) {
      auto lock = std::make_unique<FolderLock>();
      if (!lock->Open(folder)) continue;
      const bool known = std::any_of(folders.begin(), folders.end(),
                                     [&](const auto& f) { return f.first->id() == lock->id(); });
      if (!known) folders.emplace_back(std::move(lock), folder);
    }
  }
  std::sort(folders.begin(), folders.end(),
            [](const auto& a, const auto& b) { return a.first->id() < b.first->id(); });
  for (auto& [lock, folder] : folders) {
    FolderLock::Result result = lock->TryTake();
    if (result == FolderLock::kBusy) {
      report.Say(kWaitingForFolder, ShownFolder(folder).c_str());
      report.Flush();
      if (lock->Take()) result = FolderLock::kTaken;
    }
    if (result == FolderLock::kTaken) locks_.push_back(std::move(lock));
  }
}

bool SideFoldersDiffer(const RunNames& head, const RunNames& body) {
  FolderId headId;
  FolderId bodyId;
  return GetFolderId(SideFolderOf(head), &headId) && GetFolderId(SideFolderOf(body), &bodyId) &&
         !(headId == bodyId);
}

}  // namespace river
