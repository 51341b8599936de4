// UTF-8 inside and UTF-16 at the system calls: the conversions, the long form of a path, and the
// file layer on names outside every ANSI code page and on paths beyond 260 characters, checked
// against what the wide system functions find on disk.
#include "platform/utf16_win32.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <set>
#include <string>

#include "platform/file.h"
#include "platform/temp_file.h"
#include "support/temp_dir.h"

namespace river {
namespace {

TEST(Utf16, ConvertsTextBothWays) {
  const struct {
    std::string utf8;
    std::wstring wide;
  } cases[] = {
      {"", L""},
      {"HEAD.avb", L"HEAD.avb"},
      {"caf\xC3\xA9", L"caf\u00E9"},
      {"\xE3\x82\xA2\xE3\x83\x90\xE3\x82\xBF\xE3\x83\xBC\\\xE9\xA1\x94",
       L"\u30A2\u30D0\u30BF\u30FC\\\u9854"},
      {"smile\xF0\x9F\x98\x80", L"smile\xD83D\xDE00"},  // beyond 16 bits: a surrogate pair
  };
  for (const auto& c : cases) {
    std::wstring wide = L"unchanged";
    EXPECT_TRUE(WideFromUtf8(c.utf8, &wide)) << c.utf8;
    EXPECT_EQ(wide, c.wide) << c.utf8;
    std::string utf8 = "unchanged";
    EXPECT_TRUE(Utf8FromWide(c.wide.data(), c.wide.size(), &utf8)) << c.utf8;
    EXPECT_EQ(utf8, c.utf8);
  }
}

TEST(Utf16, RefusesWhatIsNoText) {
  // Code page 932 bytes, a cut sequence, an encoded surrogate, an overlong slash.
  for (const char* bad : {"\x83\x5C", "ab\xE3\x82", "\xED\xA0\x80", "\xC0\xAF"}) {
    std::wstring wide = L"unchanged";
    EXPECT_FALSE(WideFromUtf8(bad, &wide)) << testing::PrintToString(bad);
    EXPECT_EQ(wide, L"unchanged");
    EXPECT_EQ(SystemPath(bad), L"");
  }
  // Unpaired surrogates: a high one alone, at the end, a low one alone, two in the wrong order.
  for (const std::wstring& bad : {std::wstring(L"\xD800"), std::wstring(L"ab\xDBFF"),
                                  std::wstring(L"a\xDC00z"), std::wstring(L"\xDE00\xD83D")}) {
    std::string utf8 = "unchanged";
    EXPECT_FALSE(Utf8FromWide(bad.data(), bad.size(), &utf8));
    EXPECT_EQ(utf8, "unchanged");
  }
}

std::wstring CurrentDirectory() {
  wchar_t buffer[MAX_PATH + 1];
  const DWORD n = GetCurrentDirectoryW(MAX_PATH + 1, buffer);
  return std::wstring(buffer, n);
}

TEST(Utf16, LongPathsTakeTheLongForm) {
  const std::string segment(100, 'd');
  const std::wstring wideSegment(100, L'd');
  // Short paths go as they are, separators and all.
  EXPECT_EQ(SystemPath("AV/HEAD.avb"), L"AV/HEAD.avb");
  EXPECT_EQ(SystemPath("C:\\AV\\HEAD.avb"), L"C:\\AV\\HEAD.avb");
  // Long ones are made absolute, with backslashes only, and prefixed.
  EXPECT_EQ(SystemPath("C:/" + segment + "/" + segment + "/../" + segment + "/" + segment),
            L"\\\\?\\C:\\" + wideSegment + L"\\" + wideSegment + L"\\" + wideSegment);
  std::wstring here = CurrentDirectory();
  if (here.back() != L'\\') here += L'\\';
  EXPECT_EQ(SystemPath(segment + "/" + segment + "\\" + segment),
            L"\\\\?\\" + here + wideSegment + L"\\" + wideSegment + L"\\" + wideSegment);
  EXPECT_EQ(
      SystemPath("\\\\server\\share\\" + segment + "\\" + segment + "\\" + segment),
      L"\\\\?\\UNC\\server\\share\\" + wideSegment + L"\\" + wideSegment + L"\\" + wideSegment);
  // A path that already has the long form keeps it.
  EXPECT_EQ(SystemPath("\\\\?\\C:\\" + segment), L"\\\\?\\C:\\" + wideSegment);
}

// The names in a directory as the wide functions list them, in UTF-8.
std::set<std::string> NamesIn(const std::string& directory) {
  std::set<std::string> names;
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW(SystemPath(directory + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    std::string name;
    EXPECT_TRUE(Utf8FromWide(found.cFileName, wcslen(found.cFileName), &name));
    if (name != "." && name != "..") names.insert(name);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return names;
}

std::string ReadAll(const std::string& path) {
  File file = OpenRead(path);
  if (!file) return "<cannot open>";
  char buffer[64];
  const size_t n = std::fread(buffer, 1, sizeof buffer, file.get());
  return std::string(buffer, n);
}

// Writes, resolves under another case, replaces through a temporary file and removes a file of
// the name `name` in `directory`, checking what is on disk after each step.
void ExpectFileLifecycle(const std::string& directory, const std::string& name,
                         const std::string& otherCase) {
  SCOPED_TRACE(name);
  File file = OpenWrite(directory + "\\" + name);
  ASSERT_TRUE(file);
  std::fputs("old", file.get());
  ASSERT_TRUE(CloseChecked(file));
  EXPECT_EQ(NamesIn(directory), std::set<std::string>{name});
  EXPECT_TRUE(EntryExists(directory + "/" + otherCase));
  EXPECT_EQ(ResolvePath(directory + "/" + otherCase), directory + "/" + name);
  EXPECT_EQ(ReadAll(directory + "/" + otherCase), "old");

  {
    TempFile temp(directory + "/" + otherCase);
    ASSERT_NE(temp.get(), nullptr);
    EXPECT_EQ(temp.path().rfind(directory + "/" + kTempFilePrefix, 0), 0u) << temp.path();
    std::fputs("new", temp.get());
    ASSERT_EQ(temp.PutInPlace(), TempFile::kReplaced);
  }
  EXPECT_EQ(NamesIn(directory), std::set<std::string>{name});
  EXPECT_EQ(ReadAll(directory + "\\" + name), "new");

  Remove(directory + "/" + otherCase);
  EXPECT_TRUE(NamesIn(directory).empty());
}

TEST(WideNames, NamesOutsideTheAnsiCodePage) {
  test::TempDir dir;
  const struct {
    std::string name;
    std::string otherCase;
  } cases[] = {
      {"\xE9\xA1\x94.avb", "\xE9\xA1\x94.AVB"},  // 顔
      {"\xE3\x82\xBD.hed", "\xE3\x82\xBD.HED"},  // ソ, 0x83 0x5C in code page 932
      {"caf\xC3\xA9.avb", "CAF\xC3\x89.AVB"},    // café, CAFÉ
      {"smile\xF0\x9F\x98\x80.bmp", "SMILE\xF0\x9F\x98\x80.BMP"},
  };
  for (const auto& c : cases) ExpectFileLifecycle(dir.path(), c.name, c.otherCase);
}

// Makes the directories of `relative` below `root` with the wide functions, in the long form.
void MakeDirectories(const std::string& root, const std::string& relative) {
  for (size_t slash = relative.find('\\'); slash != std::string::npos;
       slash = relative.find('\\', slash + 1)) {
    ASSERT_TRUE(
        CreateDirectoryW(SystemPath(root + "\\" + relative.substr(0, slash)).c_str(), nullptr));
  }
  ASSERT_TRUE(CreateDirectoryW(SystemPath(root + "\\" + relative).c_str(), nullptr));
}

// Removes the directories of `relative` below `root`, deepest first.
void RemoveDirectories(const std::string& root, std::string relative) {
  for (;;) {
    RemoveDirectoryW(SystemPath(root + "\\" + relative).c_str());
    const size_t slash = relative.rfind('\\');
    if (slash == std::string::npos) return;
    relative.resize(slash);
  }
}

TEST(WideNames, PathsBeyond260Characters) {
  test::TempDir dir;
  std::string deep;
  for (char c = 'a'; deep.size() < 300; ++c)
    deep += (deep.empty() ? "" : "\\") + std::string(59, c);
  MakeDirectories(dir.path(), deep);
  // Absolute, then relative to the directory: both are longer than 260 characters.
  ExpectFileLifecycle(dir.path() + "\\" + deep, "HEAD.avb", "head.AVB");
  const std::wstring saved = CurrentDirectory();
  ASSERT_TRUE(SetCurrentDirectoryW(SystemPath(dir.path()).c_str()));
  ExpectFileLifecycle(deep, "\xE9\xA1\x94.avb", "\xE9\xA1\x94.AVB");
  SetCurrentDirectoryW(saved.c_str());
  RemoveDirectories(dir.path(), deep);
}

}  // namespace
}  // namespace river
