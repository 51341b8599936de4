// The splitter. The first stage opens the AVB, reports its type and information block and writes
// the header file; the second reports the emotion count, checks that the records follow the
// layout the cutting relies on, then writes the icon file and each group's bitmap files, every
// one with a single range copy from the AVB. The AVB is opened once and read by position.
#include "split/split_avb.h"

#include <cstdio>
#include <string>

#include "base/text.h"
#include "format/layout.h"
#include "format/messages.h"
#include "format/refused_name.h"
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
  std::string iconPath;
  SideDir side;
  Reporter* report;
};

int16_t Broken(Reporter& report, const char* baseName, const std::string& reason) {
  report.Say(kBrokenAvb, baseName, reason.c_str());
  return -1;
}

// A reason that names the emotion count, such as "its emotion count -1 is negative".
std::string CountReason(const char* format, int64_t count) {
  char text[96];
  std::snprintf(text, sizeof text, format, static_cast<int>(count));
  return text;
}

// A reason that names group `g`, such as "the image of group 3 has a negative size".
// The image groups in table order, read from the records a batch at a time through the split's
// one open AVB, so that the memory they take does not grow with their number: a record opens a
// new group unless its image offset equals that of the latest group, and only a group's first
// record supplies its offsets. Each group is handed over once the next one's start (or, for the
// last, the end of the file) gives the size of its mask.
class GroupCursor {
 public:
  GroupCursor(std::FILE* avb, int64_t firstRecord, int64_t count, int64_t fileLength)
      : avb_(avb), firstRecord_(firstRecord), count_(count), fileLength_(fileLength) {}

  // The next group; false after the last one, or when the records cannot be read (failed()).
  bool Next(Group* group) {
    if (last_) return false;
    if (!started_) {
      started_ = true;
      if (!NextOpening(&pending_)) return false;
    }
    Group following{};
    if (NextOpening(&following)) {
      pending_.maskSize = following.imageStart - pending_.maskStart;
      *group = pending_;
      pending_ = following;
      return true;
    }
    if (failed_) return false;
    pending_.maskSize = fileLength_ - pending_.maskStart;
    *group = pending_;
    last_ = true;
    return true;
  }
  // Whether the group that Next gave is the last.
  bool last() const { return last_; }
  bool failed() const { return failed_; }

 private:
  static constexpr int64_t kBatch = 128;  // records read at once

  bool NextOpening(Group* group) {
    for (; next_ < count_; ++next_) {
      const int64_t inBatch = next_ % kBatch;
      if (inBatch == 0) {
        const int64_t records = count_ - next_ < kBatch ? count_ - next_ : kBatch;
        const size_t bytes = static_cast<size_t>(kSingleRecordSize * records);
        if (ReadAt(avb_, firstRecord_ + kSingleRecordSize * next_, batch_, bytes) !=
            static_cast<int64_t>(bytes)) {
          failed_ = true;
          return false;
        }
      }
      const unsigned char* record = batch_ + kSingleRecordSize * inBatch;
      const int64_t image = GetI32(record + kRecordImageOffset);
      if (haveLatest_ && image == latestImage_) continue;
      haveLatest_ = true;
      latestImage_ = image;
      const int64_t mask = GetI32(record + kRecordMaskOffset);
      *group = Group{image, mask - image, mask, 0};
      ++next_;
      return true;
    }
    return false;
  }

  std::FILE* avb_;
  int64_t firstRecord_;
  int64_t count_;
  int64_t fileLength_;
  int64_t next_ = 0;  // the next record to look at
  bool started_ = false;
  bool last_ = false;
  bool failed_ = false;
  bool haveLatest_ = false;
  int64_t latestImage_ = 0;
  Group pending_{};
  unsigned char batch_[kBatch * kSingleRecordSize];
};

// Why group `g` breaks the order of the image data, or an empty text; `last` tells the last one.
std::string GroupFault(const SplitInput& in, const Group& group, size_t g, bool last) {
  if (g == 0 && !in.isBody && group.imageStart < in.infoBlockSize) return kIconNegative;
  if (g == 0 && in.isBody && group.imageStart < 0) return kFirstImageBeforeFile;
  if (group.imageSize < 0) return Fmt(kImageNegative, static_cast<int>(g));
  if (!last && group.maskSize < 0) return Fmt(kMaskNegative, static_cast<int>(g));
  if (last && group.maskStart > in.fileLength) return Fmt(kMaskBeyondEnd, static_cast<int>(g));
  return std::string();
}

// Writes one group file; on failure names it with the copy's code.
bool WriteGroupFile(const SplitInput& in, const char* pattern, size_t g, int64_t offset,
                    int64_t length) {
  const std::string path = GroupFilePath(in.side, pattern, static_cast<int>(g));
  const int16_t code = CopyRange(in.avb, in.fileLength, path, offset, length, *in.report);
  if (code == kCopyOk) return true;
  in.report->Say(kGroupWriteError, code, path.c_str());
  return false;
}

bool WriteGroup(const SplitInput& in, const Group& group, size_t g) {
  return in.isBody
             ? WriteGroupFile(in, kBodyImagePattern, g, group.imageStart, group.imageSize) &&
                   WriteGroupFile(in, kBodyMaskPattern, g, group.maskStart, group.maskSize)
             : WriteGroupFile(in, kHeadImagePattern, g, group.imageStart, group.imageSize) &&
                   WriteGroupFile(in, kHeadMaskAPattern, g, group.imageStart, group.imageSize) &&
                   WriteGroupFile(in, kHeadMaskBPattern, g, group.maskStart, group.maskSize);
}

bool Unlisted(const std::string& path) {
  NameClash clash;
  ResolvePath(path, &clash);
  return clash.unlisted;
}

// The first side file of a full split that is not there under its own name in a folder that
// cannot be listed to look for it in another letter case, which would fail the split once the
// files before it had been rewritten; empty when there is none. In the order of writing: the
// header file, the icon of a head AVB, then each group's files, as far as the records tell the
// groups.
std::string FirstUnlistedName(const SplitInput& in, const std::string& headerPath) {
  if (Unlisted(headerPath)) return headerPath;
  if (!in.isBody && Unlisted(in.iconPath)) {
    return in.iconPath;
  }
  const int64_t count = GetI16(in.start + CountPos(in.l));
  const int64_t firstRecord = FirstRecordPos(in.l);
  if (count < 1 || firstRecord + kSingleRecordSize * count > in.infoBlockSize) return "";
  static const char* const kHead[] = {kHeadImagePattern, kHeadMaskAPattern, kHeadMaskBPattern};
  static const char* const kBody[] = {kBodyImagePattern, kBodyMaskPattern};
  GroupCursor groups(in.avb, firstRecord, count, in.fileLength);
  Group group{};
  for (size_t g = 0; groups.Next(&group); ++g) {
    for (size_t i = 0; i < (in.isBody ? 2u : 3u); ++i) {
      const std::string path =
          GroupFilePath(in.side, in.isBody ? kBody[i] : kHead[i], static_cast<int>(g));
      if (Unlisted(path)) return path;
    }
  }
  return "";
}

int16_t SplitBitmaps(const SplitInput& in) {
  const int64_t count = GetI16(in.start + CountPos(in.l));
  in.report->Say(kEmotionsLine, static_cast<int>(count));
  if (count == 0) return Broken(*in.report, in.baseName, kNoRecords);
  if (count < 0) return Broken(*in.report, in.baseName, CountReason(kCountNegative, count));

  const int64_t firstRecord = FirstRecordPos(in.l);
  if (firstRecord + kSingleRecordSize * count > in.infoBlockSize) {
    return Broken(*in.report, in.baseName, kRecordsPastInfoBlock);
  }
  // Every group is checked before the first file is written, then read again as it is written.
  int64_t firstImage = 0;
  {
    GroupCursor groups(in.avb, firstRecord, count, in.fileLength);
    Group group{};
    for (size_t g = 0; groups.Next(&group); ++g) {
      if (g == 0) firstImage = group.imageStart;
      const std::string fault = GroupFault(in, group, g, groups.last());
      if (!fault.empty()) return Broken(*in.report, in.baseName, fault);
    }
    if (groups.failed()) return -1;
  }

  if (!in.isBody) {
    const int64_t iconSize = firstImage - in.infoBlockSize;
    in.report->Say(kIconLine, static_cast<int>(static_cast<int16_t>(iconSize)));
    const std::string& iconPath = in.iconPath;
    if (CopyRange(in.avb, in.fileLength, iconPath, in.infoBlockSize, iconSize, *in.report) !=
        kCopyOk) {
      return -1;
    }
  }

  GroupCursor groups(in.avb, firstRecord, count, in.fileLength);
  Group group{};
  for (size_t g = 0; groups.Next(&group); ++g) {
    // An AVB changed since the check is not cut where its groups now break the order.
    const std::string fault = GroupFault(in, group, g, groups.last());
    if (!fault.empty()) return Broken(*in.report, in.baseName, fault);
    if (!WriteGroup(in, group, g)) return -1;
  }
  return groups.failed() ? -1 : 0;
}

}  // namespace

int16_t SplitAvb(const char* baseName, bool isBody, bool headerOnly, Reporter& report) {
  if (baseName == nullptr) {
    report.Say(kCantOpenAvb, kNoBaseName);
    return -1;
  }
  const RunNames names = RunNamesOf(baseName);
  if (SplitRefused(names, isBody, headerOnly, report)) return -1;
  return SplitAvb(names, isBody, headerOnly, report);
}

bool SplitRefused(const RunNames& names, bool isBody, bool headerOnly, Reporter& report) {
  // The icon would be written over a group bitmap of the same name, or the other way round.
  if (isBody || headerOnly || !names.iconIsGroupBitmap) return false;
  report.Say(kIconIsGroupBitmap, names.splitIcon.c_str());
  return true;
}

int16_t SplitAvb(const RunNames& names, bool isBody, bool headerOnly, Reporter& report) {
  const char* baseName = names.base.c_str();
  // Alive to the end of the split, never named again: while it lives, each folder in which a name
  // is looked up without regard to case is read once (platform/file.h).
  const NameListings listings;
  SplitInput in{};
  in.baseName = baseName;
  in.isBody = isBody;
  in.report = &report;
  in.side = names.side;
  const std::string& headerPath = isBody ? names.bodyHeader : names.splitHeader;
  in.avbPath = names.splitAvb;
  in.iconPath = names.splitIcon;

  NameClash clash;
  File avb = OpenRead(in.avbPath, &clash);
  if (!avb) {
    report.Say("%s", RefusedNameLines(in.avbPath, clash).c_str());
    report.Say(kCantOpenAvb, baseName);
    const std::string cut = WithoutAvbExtension(baseName);
    if (!cut.empty() && IsRegularFile(baseName)) report.Say(kWithoutAvbHint, cut.c_str());
    return -1;
  }
  in.avb = avb.get();
  in.fileLength = FileLength(avb.get());

  unsigned char start[kWindowSize];
  if (ReadAt(avb.get(), 0, start, sizeof start) != static_cast<int64_t>(sizeof start)) {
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
  // Refused before the header file, so that nothing has been rewritten. Only a folder that
  // cannot be listed can refuse a name.
  if (!headerOnly && !FolderCanBeListed(headerPath)) {
    const std::string unlisted = FirstUnlistedName(in, headerPath);
    if (!unlisted.empty()) {
      report.Say(kFolderUnlisted, unlisted.c_str());
      report.Say(kHeaderWriteError, headerPath.c_str());
      return -1;
    }
  }
  if (CopyRange(in.avb, in.fileLength, headerPath, 0, in.infoBlockSize, report) != kCopyOk) {
    report.Say(kHeaderWriteError, headerPath.c_str());
    return -1;
  }
  if (headerOnly) return 0;
  return SplitBitmaps(in);
}

}  // namespace river
