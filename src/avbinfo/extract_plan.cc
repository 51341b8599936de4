// What an extraction writes and what stands in its way. The header files give every record its
// group's image offset (so that a build forms the same groups), its mask offset and its kept
// bytes; the bitmaps are the ranges that the inspection found. A build then lays out the same
// offsets again, since it appends the same bitmaps in the same order.
#include "avbinfo/extract_plan.h"

#include <cstring>
#include <utility>

#include "base/text.h"
#include "format/path.h"
#include "format/side_files.h"
#include "platform/console.h"

namespace river {
namespace {

// Record bytes that a build writes as zero, as ranges [from, to] of a head or a body record.
using ByteRanges = std::vector<std::pair<int, int>>;
const ByteRanges kHeadReserved = {{19, 22}, {27, 42}};
const ByteRanges kBodyReserved = {{4, 7}, {19, 34}};

std::string HexBytes(const unsigned char* bytes, size_t n) {
  std::string text;
  for (size_t i = 0; i < n; ++i) text += Fmt(i == 0 ? "%02X" : " %02X", bytes[i]);
  return text;
}

// The value that stands for each group's image offset in a header file. A build starts a group
// wherever the value changes, so neighbours must differ: the AVB's own offset does, but for a
// group of empty bitmaps that shares its offset with the next group, one more is taken.
std::vector<uint32_t> GroupKeys(const TableInfo& table) {
  std::vector<uint32_t> keys;
  for (const GroupInfo& group : table.groups) {
    uint32_t key = static_cast<uint32_t>(group.bitmaps.front().start);
    if (!keys.empty() && key == keys.back()) key = keys.back() + 1;
    keys.push_back(key);
  }
  return keys;
}

struct TablePlan {
  const TableInfo* table;
  bool head;
  int64_t recordPos;  // the first record in the AVB
  int64_t recordSize;
};

// Reads record `i` of the table into `stored` again; false, with the reason, when it cannot.
bool ReadRecordAgain(AvbSource& source, const TablePlan& t, int i, unsigned char* stored,
                     std::string* reason) {
  const int64_t at = t.recordPos + t.recordSize * i;
  if (ReadAt(source, at, t.recordSize, stored)) return true;
  *reason = Fmt("cannot read %s record %d at offset %lld again", t.head ? "head" : "body", i,
                static_cast<long long>(at));
  return false;
}

// A header file: lead and fixed words as in the AVB, the name string, infoBlockSize (the block's
// own size), table type 9, the count and one 35-byte record per record of the table; every
// other byte is zero.
bool MakeHeader(AvbSource& source, const TablePlan& t, const std::string& name, int64_t l,
                std::string* header, std::string* reason) {
  const int64_t count = t.table->recordCount;
  const int64_t size = SingleRecordPos(static_cast<int64_t>(name.size()), count);
  std::vector<unsigned char> bytes(static_cast<size_t>(size), 0);
  const int64_t n = static_cast<int64_t>(name.size());
  std::memcpy(bytes.data(), source.window, sizeof kLeadBytes);
  std::memcpy(bytes.data() + kNamePos, name.data(), name.size());
  std::memcpy(bytes.data() + FixedWordsPos(n), source.window + FixedWordsPos(l),
              sizeof kFixedWords);
  PutU32(bytes.data() + BlockSizePos(n), static_cast<uint32_t>(size));
  PutU16(bytes.data() + TableTypePos(n), kSingleTableType);
  PutU16(bytes.data() + CountPos(n), static_cast<uint16_t>(count));

  const std::vector<uint32_t> keys = GroupKeys(*t.table);
  unsigned char stored[kHeadRecordSize];
  for (size_t g = 0; g < t.table->groups.size(); ++g) {
    const GroupInfo& group = t.table->groups[g];
    const uint32_t mask = static_cast<uint32_t>(group.bitmaps.back().start);
    for (int i = group.firstRecord; i <= group.lastRecord; ++i) {
      if (!ReadRecordAgain(source, t, i, stored, reason)) return false;
      unsigned char* record = bytes.data() + SingleRecordPos(n, i);
      PutU32(record + kRecordImageOffset, keys[g]);
      PutU32(record + kRecordMaskOffset, mask);
      std::memcpy(record + kKeptBytesPos, stored + kKeptBytesPos, kKeptBytesSize);
    }
  }
  header->assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return true;
}

// One line per record whose bytes that a build writes as zero are not.
bool CheckReserved(AvbSource& source, const TablePlan& t, ExtractPlan* plan, std::string* reason) {
  const ByteRanges& ranges = t.head ? kHeadReserved : kBodyReserved;
  unsigned char stored[kHeadRecordSize];
  for (int i = 0; i < t.table->recordCount; ++i) {
    if (!ReadRecordAgain(source, t, i, stored, reason)) return false;
    std::string nonzero;
    for (const auto& [from, to] : ranges) {
      bool any = false;
      for (int b = from; b <= to; ++b) any = any || stored[b] != 0;
      if (any) nonzero += Fmt("%s%d-%d", nonzero.empty() ? "" : " and ", from, to);
    }
    if (!nonzero.empty()) {
      plan->notCarried.push_back(Fmt("%s record %d: bytes %s are not zero, as a build writes them",
                                     t.head ? "head" : "body", i, nonzero.c_str()));
    }
  }
  return true;
}

// The limits of a build that the file exceeds.
void CheckLimits(const AvbReport& report, const TablePlan& t, ExtractPlan* plan) {
  const TableInfo& table = *t.table;
  const int64_t l = static_cast<int64_t>(report.name.size());
  if (table.recordCount > kMaxBuildRecords) {
    plan->beyondBuild.push_back(Fmt("%s: %d records, more than the %d that a build takes",
                                    table.label.c_str(), table.recordCount, kMaxBuildRecords));
  } else if (t.head && SingleRecordPos(l, table.recordCount) > kWindowSize) {
    plan->beyondBuild.push_back(
        Fmt("head table: a name string of %lld bytes and %d records do not fit the first %lld "
            "bytes of a header file",
            static_cast<long long>(l), table.recordCount, static_cast<long long>(kWindowSize)));
  }
  if (!t.head) return;
  for (size_t g = 0; g < table.groups.size(); ++g) {
    const BitmapInfo& image = table.groups[g].bitmaps.front();
    if (image.Size() >= kBitmapSizeFieldsEnd) continue;
    plan->beyondBuild.push_back(
        Fmt("head group %zu: an image of %lld bytes, too short for the width and height that a "
            "build reads",
            g, static_cast<long long>(image.Size())));
  }
}

void AddRange(ExtractPlan* plan, const std::string& name, const BitmapInfo& bitmap) {
  SideFilePlan file;
  file.name = name;
  file.isRange = true;
  file.start = bitmap.start;
  file.end = bitmap.shared ? bitmap.start : bitmap.end;
  plan->files.push_back(file);
}

void FindNameClash(ExtractPlan* plan) {
  for (size_t i = 0; i < plan->files.size() && plan->nameClash.empty(); ++i) {
    for (size_t j = i + 1; j < plan->files.size(); ++j) {
      if (AsciiLowerCase(plan->files[i].name) == AsciiLowerCase(plan->files[j].name)) {
        plan->nameClash = plan->files[i].name + " and " + plan->files[j].name;
        break;
      }
    }
  }
}

}  // namespace

std::string ExtractBaseName(const std::string& path) {
  const PathParts parts = SplitPath(path);
  if (AsciiLowerCase(parts.extension) == kSplitAvbSuffix) return parts.name;
  return parts.name + parts.extension;
}

bool PlanExtraction(AvbSource& source, const AvbReport& report, ExtractPlan* plan,
                    std::string* reason) {
  if (report.tables.size() != 2) {
    *reason = "the body table was not read";
    return false;
  }
  plan->baseName = ExtractBaseName(report.path);
  const int64_t l = static_cast<int64_t>(report.name.size());
  const int64_t h = report.tables[0].recordCount;
  const TablePlan head{&report.tables[0], true, FirstRecordPos(l), kHeadRecordSize};
  const TablePlan body{&report.tables[1], false, BodyFieldPos(l, h, 0, 0), kSingleRecordSize};

  if (report.fileSize >= kOffsetLimit) {
    plan->beyondBuild.push_back(kBeyondAnyBuild);
  }
  CheckLimits(report, head, plan);
  CheckLimits(report, body, plan);
  if (!plan->beyondBuild.empty()) return true;

  if (std::memcmp(source.window, kLeadBytes, sizeof kLeadBytes) != 0) {
    plan->notCarried.push_back("lead: bytes " + HexBytes(source.window, sizeof kLeadBytes) +
                               ", where a build writes " + HexBytes(kLeadBytes, sizeof kLeadBytes));
  }
  if (std::memcmp(source.window + FixedWordsPos(l), kFixedWords, sizeof kFixedWords) != 0) {
    plan->notCarried.push_back(
        "fixed words: bytes " + HexBytes(source.window + FixedWordsPos(l), sizeof kFixedWords) +
        ", where a build writes " + HexBytes(kFixedWords, sizeof kFixedWords));
  }
  if (!CheckReserved(source, head, plan, reason) || !CheckReserved(source, body, plan, reason)) {
    return false;
  }

  // Of the body header only the name's length counts; a name too long for the body's records
  // to follow within the first 4096 bytes is left out there.
  const int64_t b = body.table->recordCount;
  const std::string bodyName = SingleRecordPos(l, b) <= kWindowSize ? report.name : std::string();
  SideFilePlan headHeader;
  headHeader.name = plan->baseName + kSplitHeaderSuffix;
  SideFilePlan bodyHeader;
  bodyHeader.name = std::string(kBodyHeaderName) + kHeaderExtension;
  if (!MakeHeader(source, head, report.name, l, &headHeader.bytes, reason) ||
      !MakeHeader(source, body, bodyName, l, &bodyHeader.bytes, reason)) {
    return false;
  }
  plan->files.push_back(headHeader);
  plan->files.push_back(bodyHeader);
  AddRange(plan, plan->baseName + kSplitIconSuffix, report.icon);
  const char* headPatterns[] = {kHeadImagePattern, kHeadMaskAPattern, kHeadMaskBPattern};
  const char* bodyPatterns[] = {kBodyImagePattern, kBodyMaskPattern};
  for (const TablePlan* t : {&head, &body}) {
    for (size_t g = 0; g < t->table->groups.size(); ++g) {
      const GroupInfo& group = t->table->groups[g];
      for (size_t k = 0; k < group.bitmaps.size(); ++k) {
        const char* pattern = t->head ? headPatterns[k] : bodyPatterns[k];
        AddRange(plan, NumberedName(pattern, static_cast<int>(g)) + kBitmapExtension,
                 group.bitmaps[k]);
      }
    }
  }
  FindNameClash(plan);
  plan->iconIsGroupBitmap = IsNumberedSideName(plan->baseName);
  return true;
}

}  // namespace river
