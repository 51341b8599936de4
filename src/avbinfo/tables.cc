// The emotion tables of both forms: tags, counts, records, their image groups and whether the
// records of one group agree.
#include "avbinfo/tables.h"

#include <vector>

#include "platform/console.h"

namespace river {
namespace {

struct Record {
  int64_t image = 0;
  int64_t maskA = 0;  // head records
  int64_t mask = 0;   // mask B of a head record, the mask of the others
  int16_t xSize = 0;
  int16_t ySize = 0;
};

// Offsets are 32-bit in the file and computed as signed numbers.
int64_t OffsetAt(const unsigned char* p) {
  return GetI32(p);
}

// The number of records of `size` bytes from `pos` on that the file holds, up to `count`; a
// table that runs past the end of the file is a problem.
int64_t RecordsInFile(const AvbSource& source, const std::string& label, int64_t pos, int64_t size,
                      int64_t count, AvbReport* report) {
  const int64_t room = source.size > pos ? (source.size - pos) / size : 0;
  if (count <= room) return count;
  report->problems.push_back(
      {finding::kRecordsPastEnd, Fmt("%s: %lld records of %lld bytes from offset %lld run past the "
                                     "end of the file",
                                     label.c_str(), static_cast<long long>(count),
                                     static_cast<long long>(size), static_cast<long long>(pos))});
  return room;
}

int64_t CountAt(const unsigned char* p, const std::string& label, AvbReport* report) {
  const int16_t count = GetI16(p);
  if (count >= 0) return count;
  report->problems.push_back(
      {finding::kNegativeCount, Fmt("%s: record count %d is negative", label.c_str(), count)});
  return 0;
}

bool ReadRecords(AvbSource& source, int64_t pos, int64_t size, int64_t count, bool head,
                 std::vector<Record>* records, std::string* reason) {
  unsigned char bytes[kHeadRecordSize];
  for (int64_t i = 0; i < count; ++i) {
    if (!ReadAt(source, pos + size * i, size, bytes)) {
      *reason = Fmt("cannot read record %lld at offset %lld", static_cast<long long>(i),
                    static_cast<long long>(pos + size * i));
      return false;
    }
    Record r;
    r.image = OffsetAt(bytes + 4 * kFieldImage);
    r.mask = OffsetAt(bytes + 4 * kFieldMaskB);
    if (head) {
      r.maskA = OffsetAt(bytes + 4 * kFieldMaskA);
      r.xSize = GetI16(bytes + kHeadXSizeOffset);
      r.ySize = GetI16(bytes + kHeadYSizeOffset);
    }
    records->push_back(r);
  }
  return true;
}

void Disagree(const char* recordLabel, int index, const char* field, long long value, int first,
              long long expected, const char* kind, std::vector<Finding>* out) {
  out->push_back({kind, Fmt("%s %d: %s %lld differs from record %d of its group (%lld)",
                            recordLabel, index, field, value, first, expected)});
}

// Whether `r` begins a group although it shares the image offset of `prev`, the record before
// it: in the two-table form a group whose bitmaps hold no bytes at all (every offset of `prev`
// equal to its image offset) lies at the offset of the group after it, whose masks lie further
// on. A build makes such a table from empty body bitmaps.
bool FollowsEmptyGroup(const Record& prev, const Record& r, bool head) {
  const bool empty = prev.mask == prev.image && (!head || prev.maskA == prev.image);
  return empty && (r.mask != prev.mask || (head && r.maskA != prev.maskA));
}

// Gathers consecutive records with equal image offsets into groups. In the two-table form every
// record of a group must carry its first record's offsets and sizes (a problem otherwise); in
// the single-table form only the first record's mask offset is used (a remark).
void Gather(const std::vector<Record>& records, const std::string& kind, AvbReport* report,
            TableInfo* table) {
  const bool single = kind.empty();
  const bool head = kind == "head";
  const std::string recordLabel = single ? "record" : kind + " record";
  const char* recordText = recordLabel.c_str();
  for (size_t i = 0; i < records.size(); ++i) {
    const Record& r = records[i];
    if (i == 0 || r.image != records[i - 1].image ||
        (!single && FollowsEmptyGroup(records[i - 1], r, head))) {
      GroupInfo group;
      group.firstRecord = group.lastRecord = static_cast<int>(i);
      group.hasHalfSize = head;
      group.xSize = r.xSize;
      group.ySize = r.ySize;
      BitmapInfo image;
      image.label = "image";
      image.start = r.image;
      group.bitmaps.push_back(image);
      if (head) {
        BitmapInfo maskA;
        maskA.label = "mask A";
        maskA.start = r.maskA;
        maskA.shared = r.maskA == r.mask;
        group.bitmaps.push_back(maskA);
      }
      BitmapInfo mask;
      mask.label = head ? "mask B" : "mask";
      mask.start = r.mask;
      group.bitmaps.push_back(mask);
      table->groups.push_back(group);
      continue;
    }
    GroupInfo& group = table->groups.back();
    group.lastRecord = static_cast<int>(i);
    const Record& f = records[static_cast<size_t>(group.firstRecord)];
    const int index = static_cast<int>(i);
    if (single) {
      if (r.mask != f.mask) {
        Disagree(recordText, index, "maskOffset", r.mask, group.firstRecord, f.mask,
                 finding::kUnusedMaskOffset, &report->remarks);
        report->remarks.back().text += ", but only the first record's is used";
      }
      continue;
    }
    std::vector<Finding>& out = report->problems;
    const char* kind = finding::kRecordsDisagree;
    if (head && r.maskA != f.maskA) {
      Disagree(recordText, index, "maskAOffset", r.maskA, group.firstRecord, f.maskA, kind, &out);
    }
    if (r.mask != f.mask) {
      Disagree(recordText, index, head ? "maskBOffset" : "maskOffset", r.mask, group.firstRecord,
               f.mask, kind, &out);
    }
    if (head && r.xSize != f.xSize) {
      Disagree(recordText, index, "xSize", r.xSize, group.firstRecord, f.xSize, kind, &out);
    }
    if (head && r.ySize != f.ySize) {
      Disagree(recordText, index, "ySize", r.ySize, group.firstRecord, f.ySize, kind, &out);
    }
  }
  table->recordCount = static_cast<int>(records.size());
}

bool ReadTable(AvbSource& source, const std::string& kind, int64_t pos, int64_t size, int64_t count,
               AvbReport* report, std::string* reason) {
  std::vector<Record> records;
  if (!ReadRecords(source, pos, size, count, kind == "head", &records, reason)) return false;
  TableInfo table;
  table.label = kind.empty() ? "table" : kind + " table";
  Gather(records, kind, report, &table);
  report->tables.push_back(table);
  return true;
}

void Misplaced(const char* label, uint16_t tag, int64_t pos, uint16_t expected, AvbReport* report) {
  report->problems.push_back(
      {finding::kMisplacedTag, Fmt("%s: tag %u at offset %lld, where %u belongs", label, tag,
                                   static_cast<long long>(pos), expected)});
}

}  // namespace

bool ReadSingleTable(AvbSource& source, int64_t l, AvbReport* report, std::string* reason) {
  const int64_t declared = CountAt(source.window + CountPos(l), "table", report);
  if (GetI16(source.window + CountPos(l)) == 0) {
    report->problems.push_back(
        {finding::kNoRecords,
         "table: it holds no emotion records, and a split needs at least one"});
  }
  const int64_t count =
      RecordsInFile(source, "table", FirstRecordPos(l), kSingleRecordSize, declared, report);
  const int64_t recordsEnd = SingleRecordPos(l, declared);
  if (recordsEnd > report->infoBlockSize) {
    report->problems.push_back(
        {finding::kRecordsPastInfoBlock,
         Fmt("table: its %lld records end at offset %lld, past infoBlockSize %lld",
             static_cast<long long>(declared), static_cast<long long>(recordsEnd),
             static_cast<long long>(report->infoBlockSize))});
  }
  if (source.size < kWindowSize) {
    report->remarks.push_back(
        {finding::kShortForSplit,
         Fmt("the file is shorter than %lld bytes, too short for river to split",
             static_cast<long long>(kWindowSize))});
  }
  return ReadTable(source, "", FirstRecordPos(l), kSingleRecordSize, count, report, reason);
}

bool ReadTwoTables(AvbSource& source, int64_t l, AvbReport* report, std::string* reason) {
  const uint16_t headTag = GetU16(source.window + TableTypePos(l));
  if (headTag != kHeadTableType) {
    Misplaced("head table", headTag, TableTypePos(l), kHeadTableType, report);
  }
  const int64_t declaredH = CountAt(source.window + CountPos(l), "head table", report);
  const int64_t h =
      RecordsInFile(source, "head table", FirstRecordPos(l), kHeadRecordSize, declaredH, report);
  if (!ReadTable(source, "head", FirstRecordPos(l), kHeadRecordSize, h, report, reason)) {
    return false;
  }
  if (h < declaredH) return true;  // the file ends inside the head table

  unsigned char tag[4];
  const int64_t bodyPos = BodyTableTypePos(l, h);
  if (!ReadAt(source, bodyPos, 4, tag)) {
    report->problems.push_back(
        {finding::kTablePastEnd,
         Fmt("body table: its tag and count at offset %lld lie past the end of the "
             "file",
             static_cast<long long>(bodyPos))});
    return true;
  }
  if (GetU16(tag) != kBodyTableType) {
    Misplaced("body table", GetU16(tag), bodyPos, kBodyTableType, report);
    return true;  // without its tag the body count cannot be trusted
  }
  const int64_t declaredB = CountAt(tag + 2, "body table", report);
  const int64_t b = RecordsInFile(source, "body table", BodyFieldPos(l, h, 0, 0), kSingleRecordSize,
                                  declaredB, report);
  if (!ReadTable(source, "body", BodyFieldPos(l, h, 0, 0), kSingleRecordSize, b, report, reason)) {
    return false;
  }
  if (b < declaredB) return true;

  const int64_t endPos = EndTagPos(l, h, b);
  if (!ReadAt(source, endPos, 2, tag)) {
    report->problems.push_back(
        {finding::kTablePastEnd, Fmt("end tag: offset %lld lies past the end of the file",
                                     static_cast<long long>(endPos))});
  } else if (GetU16(tag) != kEndTag) {
    Misplaced("end tag", GetU16(tag), endPos, kEndTag, report);
  }
  const int64_t expected = BuiltInfoBlockSize(l, h, b);
  if (report->infoBlockSize != expected) {
    report->problems.push_back(
        {finding::kWrongInfoBlockSize,
         Fmt("infoBlockSize: %lld, where L + 33 + 43 H + 35 B is %lld",
             static_cast<long long>(report->infoBlockSize), static_cast<long long>(expected))});
  }
  for (const TableInfo& table : report->tables) {
    if (table.recordCount > kMaxBuildRecords) {
      report->remarks.push_back({finding::kMoreThanBuildKeeps,
                                 Fmt("%s: %d records, more than the %d that a build keeps",
                                     table.label.c_str(), table.recordCount, kMaxBuildRecords)});
    }
  }
  return true;
}

}  // namespace river
