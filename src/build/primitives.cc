// The build primitives. PatchOffset and AppendFile never return a failure: they print the
// message and end the run through ProcessEnd. AppendFile lets the platform's fast copy move what
// it can and moves the rest, if any, through the copy loop of the copy buffer.
#include "build/primitives.h"

#include <cstdio>

#include "build/process_end.h"
#include "format/messages.h"
#include "format/side_files.h"
#include "platform/console.h"
#include "platform/copy_buffer.h"
#include "platform/fast_copy.h"
#include "platform/file.h"

namespace river {
namespace {

[[noreturn]] void EndRun(const BuildState& state, const char* message) {
  state.report->Say("%s", message);
  throw ProcessEnd{kFailureStatus};
}

// Ends the run with the line of `format` about the side file `path`.
[[noreturn]] void EndRunAt(const BuildState& state, const char* format, const std::string& path) {
  state.report->Say(format, path.c_str());
  throw ProcessEnd{kFailureStatus};
}

// Appends as much of `file`, whose whole length keeps the output below 2 GiB, as the fast copy
// moves, and places both streams behind what was copied, so that the buffered loop goes on from
// there. Returns the output's new end.
int64_t AppendFast(const BuildState& state, std::FILE* file, const std::string& path, int64_t end) {
  const int64_t length = FileLength(file);
  if (length <= 0) return end;
  const int64_t done = FastCopy(file, 0, state.outputFile, end, length);
  // The output is waited for on the device before it replaces the target; writing it out while
  // the next files are copied shortens that wait.
  if (done > 0) StartWriteback(state.outputFile, end, done);
  if (!SeekTo(state.outputFile, end + done)) EndRun(state, kSeekError);
  if (!SeekTo(file, done)) EndRunAt(state, kCantReadFile, path);
  return end + done;
}

}  // namespace

void PatchOffset(const BuildState& state, int16_t table, int16_t k, int16_t r, uint32_t value) {
  const int64_t position = table == kHeadTable
                               ? HeadFieldPos(state.nameLength, r, k)
                               : BodyFieldPos(state.nameLength, state.headRecordCount, r, k);
  if (!SeekTo(state.outputFile, position)) EndRun(state, kSeekError);
  unsigned char bytes[4];
  PutU32(bytes, value);
  if (std::fwrite(bytes, 1, sizeof bytes, state.outputFile) != sizeof bytes) {
    EndRun(state, kWriteError);
  }
}

void AppendFile(const BuildState& state, const std::string& path) {
  if (!SeekToEnd(state.outputFile)) EndRun(state, kSeekError);
  int64_t end = Tell(state.outputFile);
  NameClash clash;
  File file = OpenRead(path, &clash);
  if (!file) {
    state.report->SayIfRefused(path, clash, kAmbiguousName, kFolderUnlisted);
    EndRunAt(state, kCantOpenFile, path);
  }
  // Offsets must stay below 2 GiB; a file that grows while it is read is caught on the way.
  if (end + FileLength(file.get()) >= kOffsetLimit) EndRunAt(state, kReach2GiB, path);
  end = AppendFast(state, file.get(), path, end);
  const BlockCopy rest =
      CopyBlocks(file.get(), state.outputFile, kToTheEnd, kOffsetLimit - 1 - end);
  switch (rest.stop) {
    case BlockCopy::kDone:
      return;
    case BlockCopy::kTooLong:
      EndRunAt(state, kReach2GiB, path);
    case BlockCopy::kWriteFailed:
      EndRun(state, kCantWriteFile);
    case BlockCopy::kReadFailed:
      // A read that fails must not pass for the end of the file: the bitmap would be cut short.
      EndRunAt(state, kCantReadFile, path);
  }
}

int16_t GetXYsize(const std::string& path, int16_t* width, int16_t* height, Reporter& report) {
  NameClash clash;
  File file = OpenRead(path, &clash);
  if (!file) {
    report.SayIfRefused(path, clash, kAmbiguousName, kFolderUnlisted);
    return -1;
  }
  if (FileLength(file.get()) < kBitmapSizeFieldsEnd) return -1;
  if (!SeekTo(file.get(), kBitmapWidthPos)) return -1;
  unsigned char bytes[8];
  if (std::fread(bytes, 1, sizeof bytes, file.get()) != sizeof bytes) return -1;
  *width = static_cast<int16_t>(GetU32(bytes));
  *height = static_cast<int16_t>(GetU32(bytes + 4));
  return 0;
}

uint32_t GetImageOffset(const BuildState& state, int16_t table, int16_t r, int64_t recordBase) {
  const unsigned char* header = table == kHeadTable ? state.headHeader : state.bodyHeader;
  return GetU32(header + recordBase + kSingleRecordSize * r);
}

}  // namespace river
