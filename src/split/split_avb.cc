// The splitter. The first stage opens the AVB, reports its type and information block and writes
// the header file; the second reports the emotion count, checks that the records follow the
// layout the cutting relies on, then writes the icon file and each group's bitmap files, every
// one with a single range copy from the AVB.
#include "split/split_avb.h"

#include <cstdio>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "format/layout.h"
#include "format/messages.h"
#include "format/side_files.h"
#include "platform/console.h"
#include "platform/file.h"
#include "split/copy_range.h"

namespace river {
namespace {

// One image group: the stretch of its image and the stretch of its mask.
struct Group {
  int64_t imageStart;
  int64_t imageSize;
  int64_t maskStart;
  int64_t maskSize;
};

// Everything the second stage takes over from the first.
struct SplitInput {
  const char* baseName;
  bool isBody;
  std::FILE* avb;
  const unsigned char* start;  // the first 4096 bytes
  int64_t l;
  int64_t fileLength;
  int64_t infoBlockSize;
  std::string avbPath;
  SideDir side;
  Reporter* report;
  // The emotion records, read once before the first side file when they lie within the
  // information block; empty when they do not or cannot be read.
  std::vector<unsigned char> records;
};

int16_t Broken(Reporter& report, const char* baseName, const std::string& reason) {
  report.Say(kBrokenAvb, baseName, reason.c_str());
  return -1;
}

// A reason that names group `g`, such as "the image of group 3 has a negative size".
std::string GroupReason(const char* format, size_t g) {
  char text[96];
  std::snprintf(text, sizeof text, format, static_cast<int>(g));
  return text;
}

// Image groups in table order: a record opens a new group unless its image offset equals that
// of the latest group, and only a group's first record supplies its offsets.
std::vector<Group> GatherGroups(const std::vector<unsigned char>& records, int64_t count,
                                int64_t fileLength) {
  std::vector<Group> groups;
  for (int64_t i = 0; i < count; ++i) {
    const unsigned char* record = records.data() + kSingleRecordSize * i;
    const int64_t image = GetI32(record + kRecordImageOffset);
    if (!groups.empty() && image == groups.back().imageStart) continue;
    const int64_t mask = GetI32(record + kRecordMaskOffset);
    groups.push_back(Group{image, mask - image, mask, 0});
  }
  for (size_t g = 0; g + 1 < groups.size(); ++g) {
    groups[g].maskSize = groups[g + 1].imageStart - groups[g].maskStart;
  }
  groups.back().maskSize = fileLength - groups.back().maskStart;
  return groups;
}

// The reason why the groups break the order of the image data, or an empty text.
std::string OrderFault(const SplitInput& in, const std::vector<Group>& groups) {
  const int64_t first = groups.front().imageStart;
  if (!in.isBody && first < in.infoBlockSize) return kIconNegative;
  if (in.isBody && first < 0) return kFirstImageBeforeFile;
  for (size_t g = 0; g < groups.size(); ++g) {
    if (groups[g].imageSize < 0) return GroupReason(kImageNegative, g);
    if (g + 1 < groups.size() && groups[g].maskSize < 0) {
      return GroupReason(kMaskNegative, g);
    }
  }
  if (groups.back().maskStart > in.fileLength) {
    return GroupReason(kMaskBeyondEnd, groups.size() - 1);
  }
  return std::string();
}

// Reads the records of a full split into `in->records`, when there are any and they lie within
// the information block (the second stage refuses them otherwise).
void ReadRecords(SplitInput* in) {
  const int64_t count = GetI16(in->start + CountPos(in->l));
  if (count < 1 || FirstRecordPos(in->l) + kSingleRecordSize * count > in->infoBlockSize) return;
  std::vector<unsigned char> records;
  try {
    records.resize(static_cast<size_t>(kSingleRecordSize * count));
  } catch (const std::bad_alloc&) {
    return;
  }
  if (SeekTo(in->avb, FirstRecordPos(in->l)) &&
      std::fread(records.data(), 1, records.size(), in->avb) == records.size()) {
    in->records = std::move(records);
  }
}

// Every side file that the full split of `in` writes, in the order of writing: the header file,
// the icon of a head AVB, then each group's files, as far as the records tell the groups.
std::vector<std::string> SidePaths(const SplitInput& in, const std::string& headerPath) {
  std::vector<std::string> paths{headerPath};
  if (!in.isBody) paths.push_back(SuffixPath(in.baseName, kSplitIconSuffix));
  if (in.records.empty()) return paths;
  const int64_t count = static_cast<int64_t>(in.records.size()) / kSingleRecordSize;
  const std::vector<Group> groups = GatherGroups(in.records, count, in.fileLength);
  for (size_t g = 0; g < groups.size(); ++g) {
    for (const char* pattern :
         in.isBody
             ? std::vector<const char*>{kBodyImagePattern, kBodyMaskPattern}
             : std::vector<const char*>{kHeadImagePattern, kHeadMaskAPattern, kHeadMaskBPattern}) {
      paths.push_back(GroupFilePath(in.side, pattern, static_cast<int>(g)));
    }
  }
  return paths;
}

// The first side file of a full split that is not there under its own name in a folder that
// cannot be listed to look for it in another letter case, which would fail the split once the
// files before it had been rewritten; empty when there is none.
std::string FirstUnlistedName(const SplitInput& in, const std::string& headerPath) {
  for (const std::string& path : SidePaths(in, headerPath)) {
    NameClash clash;
    ResolvePath(path, &clash);
    if (clash.unlisted) return path;
  }
  return std::string();
}

// Writes one group file; on failure names it with the copy's code.
bool WriteGroupFile(const SplitInput& in, const char* pattern, size_t g, int64_t offset,
                    int64_t length) {
  const std::string path = GroupFilePath(in.side, pattern, static_cast<int>(g));
  const int16_t code = CopyRange(in.avbPath, path, offset, length, *in.report);
  if (code == kCopyOk) return true;
  in.report->Say(kGroupWriteError, code, path.c_str());
  return false;
}

int16_t SplitBitmaps(const SplitInput& in) {
  const int64_t count = GetI16(in.start + CountPos(in.l));
  in.report->Say(kEmotionsLine, static_cast<int>(count));
  if (count < 1) return -1;

  const int64_t firstRecord = FirstRecordPos(in.l);
  if (firstRecord + kSingleRecordSize * count > in.infoBlockSize) {
    return Broken(*in.report, in.baseName, kRecordsPastInfoBlock);
  }
  // A table that could not be had or read was left empty.
  if (in.records.empty()) return -1;
  const std::vector<Group> groups = GatherGroups(in.records, count, in.fileLength);
  const std::string fault = OrderFault(in, groups);
  if (!fault.empty()) return Broken(*in.report, in.baseName, fault);

  if (!in.isBody) {
    const int64_t iconSize = groups.front().imageStart - in.infoBlockSize;
    in.report->Say(kIconLine, static_cast<int>(static_cast<int16_t>(iconSize)));
    const std::string iconPath = SuffixPath(in.baseName, kSplitIconSuffix);
    if (CopyRange(in.avbPath, iconPath, in.infoBlockSize, iconSize, *in.report) != kCopyOk) {
      return -1;
    }
  }

  for (size_t g = 0; g < groups.size(); ++g) {
    const Group& group = groups[g];
    const bool written =
        in.isBody
            ? WriteGroupFile(in, kBodyImagePattern, g, group.imageStart, group.imageSize) &&
                  WriteGroupFile(in, kBodyMaskPattern, g, group.maskStart, group.maskSize)
            : WriteGroupFile(in, kHeadImagePattern, g, group.imageStart, group.imageSize) &&
                  WriteGroupFile(in, kHeadMaskAPattern, g, group.imageStart, group.imageSize) &&
                  WriteGroupFile(in, kHeadMaskBPattern, g, group.maskStart, group.maskSize);
    if (!written) return -1;
  }
  return 0;
}

}  // namespace

int16_t SplitAvb(const char* baseName, bool isBody, bool headerOnly, Reporter& report) {
  if (baseName == nullptr) {
    report.Say(kCantOpenAvb, kNoBaseName);
    return -1;
  }
  // The icon would be written over a group bitmap of the same name, or the other way round.
  if (!isBody && !headerOnly && IconIsGroupBitmap(baseName)) {
    report.Say(kIconIsGroupBitmap, SuffixPath(baseName, kSplitIconSuffix).c_str());
    return -1;
  }
  NameListings listings;
  SplitInput in{};
  in.baseName = baseName;
  in.isBody = isBody;
  in.report = &report;
  in.side = SideDirOf(baseName);
  const std::string headerPath =
      isBody ? BodyHeaderPath(in.side) : SuffixPath(baseName, kSplitHeaderSuffix);
  in.avbPath = SuffixPath(baseName, kSplitAvbSuffix);

  NameClash clash;
  File avb = OpenRead(in.avbPath, &clash);
  if (!avb) {
    report.SayIfRefused(in.avbPath, clash, kAmbiguousName, kFolderUnlisted);
    report.Say(kCantOpenAvb, baseName);
    const std::string cut = WithoutAvbExtension(baseName);
    if (!cut.empty() && IsRegularFile(baseName)) report.Say(kWithoutAvbHint, cut.c_str());
    return -1;
  }
  in.avb = avb.get();
  in.fileLength = FileLength(avb.get());

  unsigned char start[kWindowSize];
  if (std::fread(start, 1, sizeof start, avb.get()) != sizeof start) {
    report.Say(kNotEnoughMemory);
    return -1;
  }
  in.start = start;
  in.l = NameLength(start, kWindowSize);
  // The count and the first record's image offset, the last fields read from the window, end at
  // byte L + 30.
  if (!NameEndsInWindow(in.l)) return Broken(report, baseName, kNameTooLong);
  if (FirstRecordPos(in.l) + 4 > kWindowSize) return Broken(report, baseName, kFieldsPastWindow);
  if (in.fileLength < 0) return Broken(report, baseName, kLengthUnreadable);
  if (in.fileLength >= kOffsetLimit) return Broken(report, baseName, kFileTooLarge);

  const unsigned typeByte = start[TableTypePos(in.l)];
  report.Say(kTypeLine, typeByte);
  if (typeByte != kSingleTableType) {
    report.Say(kNotSupportedType, baseName);
    return -1;
  }
  in.infoBlockSize = GetI32(start + BlockSizePos(in.l));
  report.Say(kInfoBlockLine, static_cast<long>(in.infoBlockSize));
  // Refused before the header file, so that nothing has been rewritten.
  if (!headerOnly) {
    ReadRecords(&in);
    const std::string unlisted = FirstUnlistedName(in, headerPath);
    if (!unlisted.empty()) {
      report.Say(kFolderUnlisted, unlisted.c_str());
      report.Say(kHeaderWriteError, headerPath.c_str());
      return -1;
    }
  }
  if (CopyRange(in.avbPath, headerPath, 0, in.infoBlockSize, report) != kCopyOk) {
    report.Say(kHeaderWriteError, headerPath.c_str());
    return -1;
  }
  if (headerOnly) return 0;
  return SplitBitmaps(in);
}

}  // namespace river
