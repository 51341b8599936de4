// Folder identities and folder locks, on POSIX and on Windows.
#include "platform/lock.h"

#include <gtest/gtest.h>

#include <memory>

#include "support/temp_dir.h"

namespace river {
namespace {

using test::TempDir;

TEST(FolderId, OneFolderByEverySpellingAndNoOther) {
  TempDir dir;
  dir.MakeDir("a");
  dir.MakeDir("b");
  dir.Write("a/file", "x");
  FolderId a;
  FolderId same;
  FolderId b;
  ASSERT_TRUE(GetFolderId(dir / "a", &a));
  for (const std::string& spelling :
       {dir / "a/", dir / "a/../a", dir.path() + "\\a\\", dir / "b/../a/."}) {
    ASSERT_TRUE(GetFolderId(spelling, &same)) << spelling;
    EXPECT_EQ(same, a) << spelling;
  }
  ASSERT_TRUE(GetFolderId(dir / "b", &b));
  EXPECT_FALSE(b == a);
  EXPECT_TRUE(a < b || b < a);
  EXPECT_FALSE(GetFolderId(dir / "missing", &same));
  EXPECT_FALSE(GetFolderId(dir / "a/file", &same));  // a file is no folder
  FolderLock lock;
  EXPECT_FALSE(lock.Open(dir / "missing"));
  EXPECT_EQ(lock.TryTake(), FolderLock::kUnavailable);
}

TEST(FolderLock, ALockIsHeldUntilItGoes) {
  TempDir dir;
  auto first = std::make_unique<FolderLock>();
  ASSERT_TRUE(first->Open(dir.path()));
  FolderId id;
  ASSERT_TRUE(GetFolderId(dir.path(), &id));
  EXPECT_EQ(first->id(), id);
  EXPECT_EQ(first->TryTake(), FolderLock::kTaken);
  FolderLock second;
  ASSERT_TRUE(second.Open(dir.path() + "/."));
#ifndef _WIN32
  // On POSIX a lock belongs to its open directory, so one process can hold it against itself; a
  // Windows mutex belongs to the thread that owns it, which may take it again.
  EXPECT_EQ(second.TryTake(), FolderLock::kBusy);
#endif
  first.reset();
  EXPECT_EQ(second.TryTake(), FolderLock::kTaken);
  EXPECT_EQ(dir.Files(), (std::map<std::string, std::string>{}));  // nothing left behind
}

}  // namespace
}  // namespace river
