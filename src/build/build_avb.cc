// BuildAvb: forms the paths, asks before an existing output is replaced, loads and checks both
// header files, then writes the new AVB into a temporary file beside the output and puts it in
// the output's place only once it is complete. A failure, a run-ending error or a signal removes
// the temporary file, so an existing AVB is never lost. In easy mode the side files are deleted
// after the new AVB is in place.
#include "build/build_avb.h"

#include <cstdio>
#include <string>

#include "base/text.h"
#include "build/build_state.h"
#include "build/image_data.h"
#include "build/info_block.h"
#include "build/overwrite.h"
#include "format/messages.h"
#include "format/refused_name.h"
#include "format/side_files.h"
#include "platform/console.h"
#include "platform/file.h"
#include "platform/temp_file.h"

namespace river {
namespace {

// Loads the first 4096 bytes of a header file into `buffer`, of which the file fills `size`; a
// shorter file leaves zeros. A file that cannot be read counts as one that cannot be opened.
bool LoadHeader(const std::string& path, unsigned char* buffer, int64_t* size, Reporter& report) {
  NameClash clash;
  File file = OpenRead(path, &clash);
  if (!file) {
    // A header file that is not there at all fails without a line of its own.
    if (IsDirectory(path)) {
      report.Say(kFolderInPlace, path.c_str());
    } else if (EntryExists(path, &clash)) {
      report.Say(kCantReadFile, path.c_str());
    }
    report.Say("%s", RefusedNameLines(path, clash).c_str());
    return false;
  }
  *size = static_cast<int64_t>(std::fread(buffer, 1, kWindowSize, file.get()));
  if (std::ferror(file.get()) == 0) return true;
  report.Say(kCantReadFile, path.c_str());
  return false;
}

// The reason why a loaded header of `size` bytes (up to 4096) cannot be built from, or an empty
// text. Each field is looked for within the first 4096 bytes, then within the file, in the
// order in which the build takes them: the name string, the fields up to the count, the table
// type, the count, the records. A count above 30, which the split of an AVB with more records
// writes, is no fault of the file: `moods` then takes it, and the reason is empty.
std::string HeaderFault(const unsigned char* header, int64_t size, int* moods) {
  const int64_t l = NameLength(header, kWindowSize);
  if (!NameEndsInWindow(l)) return kNameTooLong;
  if (size <= kNamePos + l) return kEndsBeforeName;
  if (FirstRecordPos(l) > kWindowSize) return kCountPastWindow;
  if (size < FirstRecordPos(l)) return kEndsBeforeCount;
  const uint16_t type = GetU16(header + TableTypePos(l));
  if (type != kSingleTableType) return Fmt(kWrongTableType, type);
  const int count = GetI16(header + CountPos(l));
  if (count < 0) return Fmt(kCountOutOfRange, count);
  if (count > kMaxBuildRecords) {
    *moods = count;
    return std::string();
  }
  if (SingleRecordPos(l, count) > kWindowSize) return kRecordsTooLong;
  if (size < SingleRecordPos(l, count)) return kEndsBeforeRecords;
  return std::string();
}

bool CheckHeader(const std::string& path, const unsigned char* header, int64_t size,
                 Reporter& report) {
  int moods = 0;
  const std::string fault = HeaderFault(header, size, &moods);
  if (moods > 0) {
    report.Say(kTooManyMoods, path.c_str(), moods, kMaxBuildRecords);
    return false;
  }
  if (fault.empty()) return true;
  report.Say(kBrokenHeader, path.c_str(), fault.c_str());
  return false;
}

// Puts the complete temporary output in the place of the output, saying why when it cannot.
bool PutInPlace(TempFile& temp, const std::string& outputPath, Reporter& report) {
  const char* failure =
      ByOutcome<const char*>(temp.PutInPlace(), nullptr, kCantFinishOutput, kCantReplace);
  if (failure != nullptr) report.Say(failure, outputPath.c_str());
  return failure == nullptr;
}

// A side file whose name has become ambiguous since the build used it stays, with its line.
void RemoveSideFile(const std::string& path, Reporter& report) {
  NameClash clash;
  Remove(path, &clash);
  report.Say("%s", RefusedNameLines(path, clash).c_str());
}

void DeleteSideFiles(const BuildState& state, const std::string& headerPath,
                     const std::string& bodyHeaderPath, const std::string& iconPath,
                     const SideDir& side) {
  RemoveSideFile(headerPath, *state.report);
  RemoveSideFile(bodyHeaderPath, *state.report);
  RemoveSideFile(iconPath, *state.report);
  for (int16_t g = 0; g < state.headGroupCount; ++g) {
    for (const char* pattern : {kHeadImagePattern, kHeadMaskAPattern, kHeadMaskBPattern}) {
      RemoveSideFile(GroupFilePath(side, pattern, g), *state.report);
    }
  }
  for (int16_t g = 0; g < state.bodyGroupCount; ++g) {
    for (const char* pattern : {kBodyImagePattern, kBodyMaskPattern}) {
      RemoveSideFile(GroupFilePath(side, pattern, g), *state.report);
    }
  }
}

// True, after the line that says so, when the output's name is ambiguous or its folder cannot be
// listed to look for it: it is then treated as an output that cannot be created, before anything
// is asked or written.
bool OutputIsAmbiguous(const std::string& outputPath, Reporter& report) {
  NameClash clash;
  ResolvePath(outputPath, &clash);
  report.Say("%s", RefusedNameLines(outputPath, clash).c_str());
  return clash.refused();
}

int16_t Build(const RunNames& names, bool deleteFlag, Reporter& report) {
  // Alive to the end of the build, never named again: while it lives, each folder in which a name
  // is looked up without regard to case is read once (platform/file.h).
  const NameListings listings;
  const std::string& baseName = names.base;
  const std::string& outputPath = names.buildAvb;
  const SideDir& side = names.side;
  const std::string& headerPath = names.buildHeader;
  const std::string& bodyHeaderPath = names.bodyHeader;
  const std::string& iconPath = names.buildIcon;

  if (OutputIsAmbiguous(outputPath, report)) return -1;
  AskOverwrite(outputPath, report);

  BuildState state;
  state.report = &report;
  int64_t headSize = 0;
  int64_t bodySize = 0;
  if (!LoadHeader(headerPath, state.headHeader, &headSize, report)) {
    const std::string cut = WithoutAvbExtension(baseName);
    if (!cut.empty() && IsRegularFile(baseName) && !EntryExists(headerPath)) {
      report.Say(kWithoutAvbHint, cut.c_str());
    }
    return -1;
  }
  if (!LoadHeader(bodyHeaderPath, state.bodyHeader, &bodySize, report)) {
    return -1;
  }
  if (!CheckHeader(headerPath, state.headHeader, headSize, report) ||
      !CheckHeader(bodyHeaderPath, state.bodyHeader, bodySize, report)) {
    return -1;
  }

  TempFile temp(outputPath);
  if (temp.get() == nullptr) {
    report.Say(kCantCreateOutput, outputPath.c_str());
    return -1;
  }
  state.outputFile = temp.get();
  if (!WriteInformationBlock(state)) return -1;
  if (!WriteImageData(state, iconPath, side, deleteFlag)) return -1;
  if (!PutInPlace(temp, outputPath, report)) return -1;

  if (deleteFlag) DeleteSideFiles(state, headerPath, bodyHeaderPath, iconPath, side);
  return 0;
}

}  // namespace

bool BuildRefused(const RunNames& names, Reporter& report) {
  if (names.headHeaderIsBodyHeader) {
    report.Say(kSharedHeaderFile, names.buildHeader.c_str());
    return true;
  }
  if (names.iconIsGroupBitmap) {
    report.Say(kIconIsGroupBitmap, names.buildIcon.c_str());
    return true;
  }
  return false;
}

int16_t BuildAvb(const RunNames& names, bool deleteFlag, Reporter& report) {
  try {
    return Build(names, deleteFlag, report);
  } catch (const ProcessEnd&) {
    return kRunEnded;
  }
}

int16_t BuildAvb(const std::string& baseName, bool deleteFlag, Reporter& report) {
  const RunNames names = RunNamesOf(baseName);
  return BuildRefused(names, report) ? -1 : BuildAvb(names, deleteFlag, report);
}

}  // namespace river
