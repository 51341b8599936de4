// The build primitives. PatchOffset and AppendFile never return a failure: they print the
// message and end the run through ProcessEnd. AppendFile copies through the platform's
// CopyStretch (its fast copy, then the copy loop) and turns how that ended into the build's lines.
#include "build/primitives.h"

#include <cstdio>

#include "build/process_end.h"
#include "format/messages.h"
#include "format/refused_name.h"
#include "format/side_files.h"
#include "platform/console.h"
#include "platform/copy_buffer.h"
#include "platform/fast_copy.h"
#include "platform/file.h"

namespace river {
namespace {

[[noreturn]] void EndRun(const BuildState& state, const char* message) {
  state.report->Say("%s", message);
  throw ProcessEnd{};
}

// Ends the run with the line of `format` about the side file `path`.
[[noreturn]] void EndRunAt(const BuildState& state, const char* format, const std::string& path) {
  state.report->Say(format, path.c_str());
  throw ProcessEnd{};
}

}  // namespace

void PatchOffset(const BuildState& state, Table table, int16_t k, int16_t r, uint32_t value) {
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

SideFile OpenSideFile(const BuildState& state, const std::string& path) {
  NameClash clash;
  SideFile side{OpenRead(path, &clash)};
  if (!side.file) {
    state.report->Say("%s", RefusedNameLines(path, clash).c_str());
    if (IsDirectory(path)) state.report->Say(kFolderInPlace, path.c_str());
    EndRunAt(state, kCantOpenFile, path);
  }
  side.length = FileLength(side.file.get());
  if (side.length < 0) EndRunAt(state, kCantReadFile, path);
  return side;
}

void AppendFile(const BuildState& state, const SideFile& side, const std::string& path) {
  std::FILE* file = side.file.get();
  if (!SeekToEnd(state.outputFile)) EndRun(state, kSeekError);
  const int64_t end = Tell(state.outputFile);
  // Offsets must stay below 2 GiB.
  if (end + side.length >= kOffsetLimit) EndRunAt(state, kReach2GiB, path);
  const BlockCopy copy = CopyStretch(file, 0, state.outputFile, end, side.length);
  switch (copy.stop) {
    case BlockCopy::kDone:
      // The output is waited for on the device before it replaces the target; writing it out
      // while the next files are copied shortens that wait.
      if (copy.copied > 0) StartWriteback(state.outputFile, end, copy.copied);
      return;
    case BlockCopy::kDestSeekFailed:
      EndRun(state, kSeekError);
    case BlockCopy::kSourceSeekFailed:
      EndRunAt(state, kCantReadFile, path);
    case BlockCopy::kWriteFailed:
    case BlockCopy::kTooLong:
      EndRun(state, kCantWriteFile);
    case BlockCopy::kReadFailed:
      // A read that fails, or a file that ends before its length as opened (cut or rewritten
      // meanwhile), must not pass for the end of the bitmap.
      if (!std::ferror(file)) state.report->Say(kChangedWhileRead, path.c_str());
      EndRunAt(state, kCantReadFile, path);
  }
}

void AppendFile(const BuildState& state, const std::string& path) {
  AppendFile(state, OpenSideFile(state, path), path);
}

int16_t GetXYsize(const SideFile& bitmap, int16_t* width, int16_t* height) {
  if (bitmap.length < kBitmapSizeFieldsEnd) return -1;
  if (!SeekTo(bitmap.file.get(), kBitmapWidthPos)) return -1;
  unsigned char bytes[8];
  if (std::fread(bytes, 1, sizeof bytes, bitmap.file.get()) != sizeof bytes) return -1;
  *width = static_cast<int16_t>(GetU32(bytes));
  *height = static_cast<int16_t>(GetU32(bytes + 4));
  return 0;
}

uint32_t OutputEnd(const BuildState& state) {
  if (!SeekToEnd(state.outputFile)) EndRun(state, kSeekError);
  return static_cast<uint32_t>(Tell(state.outputFile));
}

uint32_t GetImageOffset(const BuildState& state, Table table, int16_t r, int64_t recordBase) {
  const unsigned char* header = table == kHeadTable ? state.headHeader : state.bodyHeader;
  return GetU32(header + recordBase + kSingleRecordSize * r);
}

}  // namespace river
