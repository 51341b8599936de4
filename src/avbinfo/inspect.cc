// Inspection of one AVB: which form it has, then its tables and its image data.
#include "avbinfo/inspect.h"

#include "avbinfo/image_data.h"
#include "avbinfo/source.h"
#include "avbinfo/tables.h"
#include "platform/console.h"

namespace river {

// Opens the file, decides its form from one byte after the name string, then has the reader of
// that form fill in the groups before CheckImageData works on their bitmaps. All steps write into
// the same report, so a false return can leave it partly filled, with report->refusal telling the
// kind of failure.
bool InspectAvb(const std::string& path, AvbReport* report, std::string* reason) {
  AvbSource source;
  // Unless found to be no AVB, a file not reported on is one that could not be read.
  report->refusal = kRefusedUnreadable;
  if (!OpenAvbSource(path, &source, reason)) return false;
  report->path = path;
  report->fileSize = source.size;
  const int64_t l = NameLength(source.window, source.windowSize);
  // Past this check the window holds every byte before the first record, so the type, name and
  // block size below are read from it without bounds checks of their own.
  if (FirstRecordPos(l) > source.windowSize) {
    report->refusal = source.windowSize < kWindowSize ? kRefusedTooShort : kRefusedNotAvb;
    *reason = source.windowSize < kWindowSize
                  ? Fmt("no AVB: %lld bytes are too few to hold an information block",
                        static_cast<long long>(source.size))
                  : Fmt("no AVB: the name string does not end within the first %lld bytes",
                        static_cast<long long>(kWindowSize));
    return false;
  }
  // One byte is tested here: a head tag whose second byte is not zero still passes, and
  // ReadTwoTables notes it as misplaced.
  const unsigned char type = source.window[TableTypePos(l)];
  if (type == kSingleTableType) {
    report->form = AvbForm::kSingleTable;
  } else if (type == kHeadTableType) {
    report->form = AvbForm::kTwoTable;
  } else {
    report->refusal = kRefusedNotAvb;
    *reason = Fmt("no AVB: table type %u, where 9 or 4 belongs", type);
    return false;
  }
  report->name.assign(reinterpret_cast<const char*>(source.window + kNamePos),
                      static_cast<size_t>(l));
  report->infoBlockSize = GetI32(source.window + BlockSizePos(l));
  const bool tables = report->form == AvbForm::kSingleTable
                          ? ReadSingleTable(source, l, report, reason)
                          : ReadTwoTables(source, l, report, reason);
  if (!tables || !CheckImageData(source, report, reason)) return false;
  report->refusal = "";
  return true;
}

}  // namespace river
