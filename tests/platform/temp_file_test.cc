// The temporary file: made beside its target under a new name, put in place under the target's
// existing name, removed when it is not.
#include "platform/temp_file.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "support/temp_dir.h"

namespace river {
namespace {

using test::TempDir;

// Deletes `path` by the system's own call, telling whether that succeeded.
bool DeleteNow(const std::string& path) {
#ifdef _WIN32
  return DeleteFileA(path.c_str()) != 0;
#else
  return unlink(path.c_str()) == 0;
#endif
}

TEST(TempFile, ReplacesTheTargetUnderItsExistingName) {
  TempDir dir;
  dir.Write("HEAD.avb", "old");
  TempFile temp(dir / "HEAD.AVB");
  ASSERT_NE(temp.get(), nullptr);
  EXPECT_EQ(temp.path().rfind(dir.path() + "/" + kTempFilePrefix, 0), 0u) << temp.path();
  std::fputs("new", temp.get());
  ASSERT_EQ(temp.PutInPlace(), TempFile::kReplaced);
  EXPECT_EQ(dir.Files(), (std::map<std::string, std::string>{{"HEAD.avb", "new"}}));
}

TEST(TempFile, IsRemovedUnlessPutInPlace) {
  TempDir dir;
  dir.Write("HEAD.avb", "old");
  {
    TempFile temp(dir / "HEAD.AVB");
    ASSERT_NE(temp.get(), nullptr);
    std::fputs("partial", temp.get());
  }
  EXPECT_EQ(dir.Files(), (std::map<std::string, std::string>{{"HEAD.avb", "old"}}));
}

TEST(TempFile, EachNameIsNew) {
  TempDir dir;
  TempFile a(dir / "OUT.AVB");
  TempFile b(dir / "OUT.AVB");
  ASSERT_TRUE(a.get() != nullptr && b.get() != nullptr);
  EXPECT_NE(a.path(), b.path());
}

TEST(TempFile, CanBeRemovedWhileOpen) {
  // The signal handler removes the temporary file while the build still holds it open.
  TempDir dir;
  TempFile temp(dir / "OUT.AVB");
  ASSERT_NE(temp.get(), nullptr);
  EXPECT_TRUE(DeleteNow(temp.path()));
  EXPECT_GE(std::fputs("still open", temp.get()), 0);
}

TEST(TempFile, AFailedRenameLeavesTheTargetAndRemovesTheFile) {
  TempDir dir;
  dir.MakeDir("OUT.AVB");
  dir.Write("OUT.AVB/inside", "old");
  {
    TempFile temp(dir / "OUT.AVB");
    ASSERT_NE(temp.get(), nullptr);
    EXPECT_EQ(temp.PutInPlace(), TempFile::kCannotReplace);
  }
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"OUT.AVB"}));
  EXPECT_EQ(dir.Read("OUT.AVB/inside"), "old");
}

}  // namespace
}  // namespace river
