// The file layer: separators, case-insensitive names and open files, on POSIX and on Windows.
#include "platform/file.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "platform/system_error.h"
#include "platform/temp_file.h"
#include "support/temp_dir.h"

namespace river {
namespace {

using test::TempDir;
using Files = std::map<std::string, std::string>;

// A failed open or directory leaves its cause for SystemError, in the system's words (on POSIX
// strerror's), until it is cleared; a call that left no cause gives none, never "Success".
TEST(SystemError, TheCauseOfTheFailedCallUntilCleared) {
  TempDir dir;
  ClearSystemError();
  EXPECT_EQ(SystemError(), "");
  EXPECT_FALSE(OpenRead(dir / "missing"));
  const std::string missing = SystemError();
  EXPECT_NE(missing, "");
  ClearSystemError();
  EXPECT_EQ(SystemError(), "");
  EXPECT_FALSE(MakeDirectory(dir / "nowhere/edit"));
  const std::string nowhere = SystemError();
  EXPECT_NE(nowhere, "");
#ifndef _WIN32
  EXPECT_EQ(missing, std::strerror(ENOENT));
  EXPECT_EQ(nowhere, std::strerror(ENOENT));
#endif
  for (const std::string& cause : {missing, nowhere}) {
    EXPECT_EQ(cause.find("Success"), std::string::npos) << cause;
    EXPECT_NE(cause.back(), '.') << cause;
    EXPECT_NE(cause.back(), '\n') << cause;
  }
}

TEST(FileNames, BackslashSeparatesLikeSlash) {
  TempDir dir;
  dir.MakeDir("sub");
  dir.Write("sub/HEAD.avb", "x");
  EXPECT_TRUE(EntryExists(dir.path() + "\\sub\\HEAD.avb"));
}

TEST(FileNames, LastComponentMatchesWithoutRegardToCase) {
  TempDir dir;
  dir.Write("HEAD.hed", "split");
  EXPECT_TRUE(EntryExists(dir / "HEAD.HED"));
  EXPECT_EQ(ResolvePath(dir / "head.HeD"), dir / "HEAD.hed");
  // Replacing a file keeps its existing name, so no second name appears.
  File file = OpenWrite(dir / "HEAD.HED");
  ASSERT_TRUE(file);
  std::fputs("build", file.get());
  ASSERT_TRUE(CloseChecked(file));
  EXPECT_EQ(dir.Files(), (std::map<std::string, std::string>{{"HEAD.hed", "build"}}));
  Remove(dir / "Head.Hed");
  EXPECT_TRUE(dir.Files().empty());
}

#ifndef _WIN32
// Only a file system that tells case apart can hold names that differ only in case.
TEST(FileNames, ExactNameWinsThenTheOneCaseMatch) {
  TempDir dir;
  dir.Write("head.bmp", "lower");
  dir.Write("HEAD.bmp", "upper");
  dir.Write("Body.hed", "body");
  NameClash clash;
  EXPECT_EQ(ResolvePath(dir / "head.bmp", &clash), dir / "head.bmp");
  EXPECT_EQ(ResolvePath(dir / "HEAD.bmp", &clash), dir / "HEAD.bmp");
  EXPECT_EQ(ResolvePath(dir / "BODY.HED", &clash), dir / "Body.hed");
  EXPECT_EQ(ResolvePath(dir / "missing", &clash), dir / "missing");
  EXPECT_TRUE(clash.first.empty() && clash.second.empty());
}

// Without the exact name, two or more case matches make the name ambiguous: no call uses any of
// them, and the first two in byte order are reported.
TEST(FileNames, SeveralCaseMatchesAreAmbiguous) {
  const Files before{{"head.bmp", "lower"}, {"Head.BMP", "mixed"}, {"HEAD.bmp", "upper"}};
  const NameClash expected{"HEAD.bmp", "Head.BMP"};
  const auto Same = [](const NameClash& a, const NameClash& b) {
    return a.first == b.first && a.second == b.second;
  };
  for (bool listed : {false, true}) {
    TempDir dir;
    for (const auto& [name, bytes] : before) dir.Write(name, bytes);
    std::optional<NameListings> listings;
    if (listed) listings.emplace();
    NameClash clash;
    EXPECT_EQ(ResolvePath(dir / "HEAD.BMP", &clash), "") << listed;
    EXPECT_EQ(ResolvePath(dir / "HEAD.BMP"), "") << listed;
    EXPECT_TRUE(Same(clash, expected)) << listed;
    clash = NameClash();
    EXPECT_FALSE(OpenRead(dir / "HEAD.BMP", &clash)) << listed;
    EXPECT_TRUE(Same(clash, expected)) << listed;
    clash = NameClash();
    EXPECT_FALSE(OpenWrite(dir / "HEAD.BMP", &clash)) << listed;
    EXPECT_TRUE(Same(clash, expected)) << listed;
    EXPECT_FALSE(EntryExists(dir / "HEAD.BMP")) << listed;
    clash = NameClash();
    Remove(dir / "HEAD.BMP", &clash);
    EXPECT_TRUE(Same(clash, expected)) << listed;
    {
      // No new file is made for that name.
      clash = NameClash();
      TempFile temp(dir / "HEAD.BMP", TempFile::kSynced, &clash);
      EXPECT_EQ(temp.get(), nullptr) << listed;
      EXPECT_TRUE(Same(clash, expected)) << listed;
    }
    EXPECT_EQ(dir.Files(), before) << listed;
  }
  // One made before the name became ambiguous goes beside it, and is never renamed over either.
  TempDir dir;
  dir.Write("head.bmp", "lower");
  {
    TempFile temp(dir / "HEAD.BMP");
    ASSERT_NE(temp.get(), nullptr);
    EXPECT_EQ(temp.path().rfind(dir.path() + "/" + kTempFilePrefix, 0), 0u) << temp.path();
    dir.Write("Head.BMP", "mixed");
    EXPECT_EQ(temp.PutInPlace(), TempFile::kCannotReplace);
  }
  EXPECT_EQ(dir.Files(), (Files{{"head.bmp", "lower"}, {"Head.BMP", "mixed"}}));
}

// Within NameListings a directory is read once: the changes made through the file layer keep
// the listing current, and changes made by others are noticed by the directory's times or by an
// entry that has gone.
TEST(NameListings, KeptCurrentByOwnChanges) {
  TempDir dir;
  NameListings listings;
  EXPECT_EQ(ResolvePath(dir / "HEAD.HED"), dir / "HEAD.HED");
  File file = OpenWrite(dir / "head.hed");
  ASSERT_TRUE(file);
  ASSERT_TRUE(CloseChecked(file));
  EXPECT_EQ(ResolvePath(dir / "HEAD.HED"), dir / "head.hed");
  file = OpenWrite(dir / "OUT.BMP");
  ASSERT_TRUE(file && CloseChecked(file));
  file = OpenWrite(dir / "Head.Hed");  // replaces head.hed under its name
  ASSERT_TRUE(file && CloseChecked(file));
  EXPECT_EQ(ResolvePath(dir / "out.bmp"), dir / "OUT.BMP");
  Remove(dir / "HEAD.HED");
  EXPECT_EQ(ResolvePath(dir / "HEAD.HED"), dir / "HEAD.HED");
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"OUT.BMP"});
}

TEST(NameListings, NoticeChangesMadeByOthers) {
  TempDir dir;
  dir.Write("head.hed", "a");
  NameListings listings;
  EXPECT_EQ(ResolvePath(dir / "HEAD.HED"), dir / "head.hed");
  // Gone behind the listing's back: the listing is read again, whatever the times say.
  ASSERT_EQ(std::rename((dir / "head.hed").c_str(), (dir / "Head.hed").c_str()), 0);
  EXPECT_EQ(ResolvePath(dir / "HEAD.HED"), dir / "Head.hed");
  // A second spelling added: the directory's modification time tells, here set apart from the
  // time the listing was read at so that the test does not depend on the clock's resolution.
  dir.Write("HEAD.hed", "b");
  const timespec times[2] = {{0, UTIME_OMIT}, {1, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, dir.path().c_str(), times, 0), 0);
  NameClash clash;
  EXPECT_EQ(ResolvePath(dir / "HEAD.HED", &clash), "");
  EXPECT_EQ(clash.first + " " + clash.second, "HEAD.hed Head.hed");
}

// A change of this program's own, made after another program's, must not make the listing look
// current: the other program's entry would never be seen.
TEST(NameListings, AnOwnChangeDoesNotHideAnEarlierOneByOthers) {
  TempDir dir;
  dir.Write("head.hed", "a");
  dir.Write("x.bmp", "x");
  NameListings listings;
  EXPECT_EQ(ResolvePath(dir / "HEAD.HED"), dir / "head.hed");
  dir.Write("HEAD.hed", "b");
  const timespec times[2] = {{0, UTIME_OMIT}, {1, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, dir.path().c_str(), times, 0), 0);
  Remove(dir / "x.bmp");  // under its exact name, so without a look at the listing
  NameClash clash;
  EXPECT_EQ(ResolvePath(dir / "HEAD.HED", &clash), "");
  EXPECT_EQ(clash.first + " " + clash.second, "HEAD.hed head.hed");
}
// Only a regular file is read: a FIFO is refused at once instead of waiting for a writer, a
// device instead of being read without end; through a link as well.
TEST(FileNames, AFifoOrADeviceIsNoFileToRead) {
  TempDir dir;
  ASSERT_EQ(mkfifo((dir / "HDGRP_00.BMP").c_str(), 0644), 0);
  ASSERT_EQ(symlink("/dev/zero", (dir / "BODY.HED").c_str()), 0);
  dir.Write("HEAD.BMP", "icon");
  ASSERT_EQ(symlink("HEAD.BMP", (dir / "link.bmp").c_str()), 0);
  for (const char* special : {"HDGRP_00.BMP", "hdgrp_00.bmp", "BODY.HED"}) {
    SCOPED_TRACE(special);
    EXPECT_FALSE(OpenRead(dir / special));
    EXPECT_FALSE(IsRegularFile(dir / special));
    EXPECT_TRUE(EntryExists(dir / special));
  }
  File file = OpenRead(dir / "LINK.BMP");
  ASSERT_TRUE(file);
  char text[8] = {};
  EXPECT_EQ(std::fread(text, 1, sizeof text, file.get()), 4u);  // reads wait as usual again
  EXPECT_TRUE(IsRegularFile(dir / "link.bmp"));
  EXPECT_FALSE(IsRegularFile(dir.path()));
}

TEST(FileNames, DirectoryComponentsAreNotFolded) {
  TempDir dir;
  dir.MakeDir("Sub");
  dir.Write("Sub/A.BMP", "a");
  EXPECT_FALSE(EntryExists(dir / "sub/A.BMP"));
  EXPECT_TRUE(EntryExists(dir / "Sub/a.bmp"));
}
#else
TEST(FileNames, EveryComponentMatchesWithoutRegardToCase) {
  TempDir dir;
  dir.MakeDir("Sub");
  dir.Write("Sub/A.BMP", "a");
  EXPECT_TRUE(EntryExists(dir / "sub/a.bmp"));
  EXPECT_TRUE(EntryExists(dir.path() + "\\SUB\\A.bmp"));
}

TEST(FileNames, WildcardsAreNoPattern) {
  TempDir dir;
  dir.Write("HEAD.hed", "x");
  EXPECT_EQ(ResolvePath(dir / "*.hed"), dir / "*.hed");
  EXPECT_FALSE(EntryExists(dir / "HEAD.h?d"));
}
#endif

TEST(FileNames, ADirectoryIsNoFileToRead) {
  TempDir dir;
  dir.MakeDir("HDGRP_00.BMP");
  EXPECT_FALSE(OpenRead(dir / "HDGRP_00.BMP"));
  EXPECT_FALSE(OpenWrite(dir / "HDGRP_00.BMP"));
}

#ifdef _WIN32
// A device name opens on Windows, in any folder and with any extension where the system keeps
// the old rule, but is no file on a disk: it is refused instead of being read.
TEST(FileNames, ADeviceIsNoFileToRead) {
  for (const char* device : {"NUL", "CON", "\\\\.\\NUL"}) {
    SCOPED_TRACE(device);
    EXPECT_FALSE(OpenRead(device));
    EXPECT_FALSE(IsRegularFile(device));
  }
}
#endif

TEST(OpenFiles, LengthSeekAndTell) {
  TempDir dir;
  dir.Write("f", std::string(5000, 'x'));
  File file = OpenRead(dir / "f");
  ASSERT_TRUE(file);
  EXPECT_EQ(FileLength(file.get()), 5000);
  EXPECT_TRUE(SeekTo(file.get(), 4096));
  EXPECT_EQ(Tell(file.get()), 4096);
  EXPECT_FALSE(SeekTo(file.get(), -1));
  EXPECT_TRUE(SeekToEnd(file.get()));
  EXPECT_EQ(Tell(file.get()), 5000);
}

}  // namespace
}  // namespace river
