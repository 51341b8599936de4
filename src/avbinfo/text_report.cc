// The text summary: a first line with the form and size, the information block, every table
// and group with its bitmaps, the remarks, and the problems last.
#include "avbinfo/text_report.h"

#include "platform/console.h"

namespace river {

// Prints a finished report as text from the top down: PrintReport walks the tables, groups and
// bitmaps and has the summary functions word each one. These return text without indent or line
// end, which PrintReport adds, and change nothing in the report.
const char* FormName(AvbForm form) {
  return form == AvbForm::kSingleTable ? "single-table AVB" : "two-table AVB";
}

// The early returns cut the line short where header fields would mean nothing: for a range outside
// the file or one with no bytes. A bitmap at 100..110 with a BM signature and a size field of 10
// reads "100..110, 10 bytes, too short for a bitmap header".
std::string BitmapSummary(const BitmapInfo& b) {
  if (b.shared)
    return Fmt("shares mask B's offset %lld (not stored)", static_cast<long long>(b.start));
  std::string text = Fmt("%lld..%lld, %lld bytes", static_cast<long long>(b.start),
                         static_cast<long long>(b.end), static_cast<long long>(b.Size()));
  if (!b.inFile) return text + ", not read";
  if (b.Size() == 0) return text + ", empty";
  if (b.HasDimensions()) text += Fmt(", %d x %d", b.width, b.height);
  if (!b.signature) text += ", no BM signature";
  // Below six header bytes sizeField was never filled. The range lies inside the file here, so
  // Size() is not negative and the cast to unsigned keeps its value.
  if (b.headerBytes >= 6 && b.sizeField != static_cast<uint64_t>(b.Size())) {
    text += Fmt(", its header says %u bytes", b.sizeField);
  }
  if (!b.HasDimensions()) text += ", too short for a bitmap header";
  return text;
}

std::string TableTitle(const TableInfo& table) {
  return Fmt("%s: %d records, %zu groups", table.label.c_str(), table.recordCount,
             table.groups.size());
}

// Both record numbers are inclusive and count from 0, so a group of three that starts at record 2
// reads "records 2-4".
std::string GroupSummary(const GroupInfo& g) {
  std::string text = g.firstRecord == g.lastRecord
                         ? Fmt("record %d", g.firstRecord)
                         : Fmt("records %d-%d", g.firstRecord, g.lastRecord);
  if (g.hasHalfSize) text += Fmt(", xSize x ySize %d x %d", g.xSize, g.ySize);
  return text;
}

void PrintReport(std::FILE* out, const AvbReport& r) {
  Put(out, Fmt("%s: %s, %lld bytes\n", r.path.c_str(), FormName(r.form),
               static_cast<long long>(r.fileSize)));
  Put(out, Fmt("name: %s\n", PrintableName(r.name).c_str()));
  Put(out, Fmt("infoBlockSize: %lld\n", static_cast<long long>(r.infoBlockSize)));
  Put(out, Fmt("icon: %s\n", BitmapSummary(r.icon).c_str()));
  for (const TableInfo& table : r.tables) {
    Put(out, Fmt("%s\n", TableTitle(table).c_str()));
    for (size_t g = 0; g < table.groups.size(); ++g) {
      const GroupInfo& group = table.groups[g];
      Put(out, Fmt("  group %zu: %s\n", g, GroupSummary(group).c_str()));
      for (const BitmapInfo& bitmap : group.bitmaps) {
        Put(out, Fmt("    %s: %s\n", bitmap.label.c_str(), BitmapSummary(bitmap).c_str()));
      }
    }
  }
  for (const Finding& remark : r.remarks) Put(out, Fmt("note: %s\n", remark.text.c_str()));
  if (r.problems.empty()) {
    Put(out, Fmt("problems: none\n"));
    return;
  }
  Put(out, Fmt("problems: %zu\n", r.problems.size()));
  for (const Finding& problem : r.problems) Put(out, Fmt("  %s\n", problem.text.c_str()));
}

}  // namespace river
