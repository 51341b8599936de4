// The programs started by Windows itself with a wide command line, which can hold what no host's
// locale passes on: an unpaired UTF-16 surrogate is refused with one line and nothing done, and
// a name outside every ANSI code page is reached; avbinfo's rebuild hint reads as typed.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/utf16_win32.h"
#include "support/avb_fixture.h"
#include "support/temp_dir.h"

namespace river {
namespace {

struct Finished {
  std::string out;  // standard output and error together
  DWORD status = 0;
};

std::wstring Wide(const std::string& utf8) {
  std::wstring wide;
  EXPECT_TRUE(WideFromUtf8(utf8, &wide));
  return wide;
}

// Runs `program` with the wide `arguments` in `directory`, standard input empty.
Finished Start(const std::string& program, const std::wstring& arguments,
               const std::string& directory) {
  Finished run;
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) {
    ADD_FAILURE() << "no pipe";
    return run;
  }
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  const HANDLE input = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   &inherit, OPEN_EXISTING, 0, nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = writeEnd;
  startup.hStdError = writeEnd;
  std::wstring command = L"\"" + Wide(program) + L"\" " + arguments;
  PROCESS_INFORMATION process{};
  const std::wstring here = Wide(directory);
  const BOOL started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                      here.c_str(), &startup, &process);
  CloseHandle(writeEnd);
  CloseHandle(input);
  if (!started) {
    CloseHandle(readEnd);
    ADD_FAILURE() << "cannot start " << program << ": error " << GetLastError();
    return run;
  }
  char buffer[4096];
  DWORD n = 0;
  while (ReadFile(readEnd, buffer, sizeof buffer, &n, nullptr) && n > 0) run.out.append(buffer, n);
  CloseHandle(readEnd);
  WaitForSingleObject(process.hProcess, INFINITE);
  GetExitCodeProcess(process.hProcess, &run.status);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  return run;
}

// The names in a directory as the wide functions list them, in UTF-8.
std::vector<std::string> NamesIn(const std::string& directory) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW((Wide(directory) + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    std::string name;
    EXPECT_TRUE(Utf8FromWide(found.cFileName, wcslen(found.cFileName), &name));
    if (name != "." && name != "..") names.push_back(name);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return names;
}

TEST(WideArguments, AnUnpairedSurrogateIsRefusedAndNothingDone) {
  test::TempDir dir;
  dir.Write("HEAD.avb", "not touched");
  // A lone high surrogate, a lone low one, and a low one before its high one.
  for (const std::wstring& name :
       {std::wstring(L"HEAD\xD800"), std::wstring(L"\xDC00"), std::wstring(L"x\xDE00\xD83Dy")}) {
    Finished run = Start(RIVER_EXE, L"5 HEAD " + name, dir.path());
    EXPECT_EQ(run.out,
              "Error : Argument 3 can't be read: it holds an unpaired UTF-16 surrogate.\r\n");
    EXPECT_EQ(run.status, 255u);
    run = Start(RIVER_EXE, L"0 " + name, dir.path());
    EXPECT_EQ(run.out,
              "Error : Argument 2 can't be read: it holds an unpaired UTF-16 surrogate.\r\n");
    EXPECT_EQ(run.status, 255u);
    run = Start(AVBINFO_EXE, L"--html " + name + L" HEAD.avb", dir.path());
    EXPECT_EQ(run.out, "avbinfo: argument 2 holds an unpaired UTF-16 surrogate\r\n");
    EXPECT_EQ(run.status, 2u);
  }
  EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"HEAD.avb"});
  EXPECT_EQ(dir.Read("HEAD.avb"), "not touched");
}

TEST(WideArguments, ANameOutsideTheAnsiCodePageIsReached) {
  test::TempDir dir;
  // 顔 and an emoji beyond 16 bits: neither is in a Western or a Japanese ANSI code page.
  const std::string name = "\xE9\xA1\x94\xF0\x9F\x98\x80";
  const test::Avb avb = test::MakeAvb(test::AvbDescription());
  const HANDLE file = CreateFileW(Wide(dir.path() + "\\" + name + ".avb").c_str(), GENERIC_WRITE, 0,
                                  nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  const BOOL wrote =
      WriteFile(file, avb.bytes.data(), static_cast<DWORD>(avb.bytes.size()), &written, nullptr);
  CloseHandle(file);
  ASSERT_TRUE(wrote && written == avb.bytes.size());
  const Finished run = Start(RIVER_EXE, L"3 " + Wide(name), dir.path());
  EXPECT_EQ(run.out, "Type : 9\r\nInformation block : " + std::to_string(avb.infoBlockSize) +
                         " bytes.\r\nCompleted.\r\n");
  EXPECT_EQ(run.status, 0u);
  EXPECT_EQ(NamesIn(dir.path()), (std::vector<std::string>{name + ".avb", name + ".hed"}));
  // avbinfo reads it too, and names it in its first line as typed.
  const Finished info = Start(AVBINFO_EXE, Wide(name + ".avb"), dir.path());
  EXPECT_EQ(info.out.substr(0, info.out.find('\r')),
            name + ".avb: single-table AVB, " + std::to_string(avb.bytes.size()) + " bytes");
}

// After an extraction avbinfo says how to build the file again, as a Windows user types it:
// river.exe, and the folder joined to the base name by the separator it was typed with.
TEST(WideArguments, TheRebuildHintTypesTheFolderAsGiven) {
  test::TempDir dir;
  const test::Bytes picture = test::MakeBitmap(4, 4, 54 + 16, 'p');
  const test::AvbDescription avatar = test::AvbDescription().Group(picture, picture);
  dir.Write("HEAD.avb", test::ExpectedBuild(avatar, avatar, false));
  const std::string avatars = "\xE3\x82\xA2\xE3\x83\x90\xE3\x82\xBF\xE3\x83\xBC";  // アバター
  const std::string edit = "\xE7\xB7\xA8\xE9\x9B\x86";                             // 編集
  for (const std::string& folder : {avatars, std::string("up"), std::string("up\\mix")}) {
    ASSERT_TRUE(CreateDirectoryW(Wide(dir.path() + "\\" + folder).c_str(), nullptr));
  }
  const struct {
    std::string folder;
    std::string base;  // as the hint names it
  } cases[] = {
      {avatars + "\\" + edit, avatars + "\\" + edit + "\\HEAD"},
      {"up/" + edit, "up/" + edit + "/HEAD"},
      {"up/mix\\b", "up/mix\\b\\HEAD"},
      {"side", "side\\HEAD"},
      {"out\\", "out\\HEAD"},
  };
  for (const auto& c : cases) {
    const Finished run =
        Start(AVBINFO_EXE, L"--extract " + Wide(c.folder) + L" HEAD.avb", dir.path());
    EXPECT_EQ(run.status, 0u) << run.out;
    const size_t hint = run.out.find("build it again with:");
    ASSERT_NE(hint, std::string::npos) << run.out;
    EXPECT_EQ(run.out.substr(hint), "build it again with: river.exe 2 " + c.base + "\r\n");
  }
}

// The system's message for `code`, in the user's language where Windows has it so, as far as
// its final full stop: what avbinfo is to name as the cause.
std::string SystemMessage(DWORD code) {
  wchar_t* message = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
  std::string text;
  EXPECT_TRUE(length > 0 && Utf8FromWide(message, length, &text)) << "no message for " << code;
  LocalFree(message);
  const size_t end = text.find_last_not_of("\r\n .");
  return text.substr(0, end == std::string::npos ? 0 : end + 1);
}

// avbinfo names the cause that Windows gives for a failure, in Windows' own words: a missing
// file, a page or an extraction into a folder that does not exist. Windows keeps no errno, so a
// reason read from errno would say "Success" or nothing.
TEST(WideArguments, AvbinfoNamesTheCauseThatWindowsGives) {
  test::TempDir dir;
  const test::Bytes picture = test::MakeBitmap(4, 4, 54 + 16, 'p');
  const test::AvbDescription avatar = test::AvbDescription().Group(picture, picture);
  dir.Write("HEAD.avb", test::ExpectedBuild(avatar, avatar, false));
  const struct {
    std::wstring arguments;
    std::string said;  // before the cause
    DWORD cause;
  } cases[] = {
      {L"MISSING.avb", "MISSING.avb: cannot open: ", ERROR_FILE_NOT_FOUND},
      {L"--html nowhere\\HEAD.html HEAD.avb",
       "cannot create nowhere\\HEAD.html: ", ERROR_PATH_NOT_FOUND},
      {L"--extract nowhere\\edit HEAD.avb",
       "cannot make the directory nowhere\\edit: ", ERROR_PATH_NOT_FOUND},
  };
  for (const auto& c : cases) {
    const Finished run = Start(AVBINFO_EXE, c.arguments, dir.path());
    EXPECT_NE(run.out.find(c.said + SystemMessage(c.cause) + "\r\n"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("Success"), std::string::npos) << run.out;
    EXPECT_EQ(run.status, 2u) << run.out;
  }
  EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"HEAD.avb"});
}

}  // namespace
}  // namespace river
