// What avbinfo learns about one AVB file: its form, name, tables, image groups and the range and
// header of every bitmap, with the layout problems found and the remarks that are no problem;
// and the names under which the report's parts are shown.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace river {

enum class AvbForm { kSingleTable, kTwoTable };

// One bitmap of the image data: the range [start, end) of the file that holds it.
struct BitmapInfo {
  std::string label;  // "icon", "image", "mask", "mask A", "mask B"
  int64_t start = 0;
  int64_t end = 0;
  bool shared = false;      // a mask A stored at mask B's offset: it has no bytes of its own
  bool inFile = false;      // the whole range lies inside the file with no negative size
  int64_t headerBytes = 0;  // how many of the first 26 bytes were read (0 when not inFile)
  bool signature = false;   // starts with "BM"
  uint32_t sizeField = 0;   // bytes 2-5, when headerBytes >= 6
  int32_t width = 0;        // bytes 18-21 and 22-25, when headerBytes >= 26
  int32_t height = 0;

  int64_t Size() const { return end - start; }
  bool HasDimensions() const { return headerBytes >= 26; }
};

struct GroupInfo {
  int firstRecord = 0;
  int lastRecord = 0;
  bool hasHalfSize = false;  // head groups carry xSize and ySize
  int16_t xSize = 0;
  int16_t ySize = 0;
  std::vector<BitmapInfo> bitmaps;  // the image, then its masks
};

struct TableInfo {
  std::string label;    // "table", "head table" or "body table"
  int recordCount = 0;  // the records actually read
  std::vector<GroupInfo> groups;
};

// One layout problem or remark: what it is about, as a code (one of the kinds below, which a
// reader such as the web page says in its own words), and avbinfo's line for it.
struct Finding {
  const char* kind = "";
  std::string text;
};

// The kinds of findings.
namespace finding {
// Problems:
inline constexpr char kRecordsPastEnd[] = "recordsPastEnd";  // a table's records, cut short
inline constexpr char kTablePastEnd[] = "tablePastEnd";  // a table's tag or the end tag, cut off
inline constexpr char kNegativeCount[] = "negativeCount";
inline constexpr char kNoRecords[] = "noRecords";  // a single table of no records
inline constexpr char kMisplacedTag[] = "misplacedTag";
inline constexpr char kRecordsPastInfoBlock[] = "recordsPastInfoBlock";
inline constexpr char kWrongInfoBlockSize[] = "infoBlockSize";
inline constexpr char kRecordsDisagree[] = "recordsDisagree";  // within a group
inline constexpr char kNotHalfSize[] = "halfSize";
inline constexpr char kOutsideFile[] = "outsideFile";  // a bitmap's offset
inline constexpr char kOutOfOrder[] = "outOfOrder";    // bitmaps with a negative size
// Remarks:
inline constexpr char kShortForSplit[] = "shortFile";
inline constexpr char kMoreThanBuildKeeps[] = "tooManyRecords";
inline constexpr char kUnusedMaskOffset[] = "unusedMaskOffset";
}  // namespace finding

// The kinds of file that InspectAvb does not report on (the report's `refusal`).
inline constexpr char kRefusedUnreadable[] = "unreadable";
inline constexpr char kRefusedTooShort[] = "tooShort";
inline constexpr char kRefusedNotAvb[] = "notAvb";

struct AvbReport {
  std::string path;
  AvbForm form = AvbForm::kSingleTable;
  int64_t fileSize = 0;
  std::string name;  // the raw bytes of the name string
  int64_t infoBlockSize = 0;
  BitmapInfo icon;
  std::vector<TableInfo> tables;
  std::vector<Finding> problems;  // layout faults, each naming its record or group
  std::vector<Finding> remarks;   // worth knowing, but no fault of the layout
  const char* refusal = "";       // why InspectAvb did not report on the file, when it did not
};

// Why an AVB of 2 GiB or more is neither extracted nor shown: its offsets do not fit 31 bits.
inline constexpr char kBeyondAnyBuild[] = "the file is 2 GiB or larger; a build stops below 2 GiB";

// The name string as a person reads it: printable ASCII as it is; otherwise, when it is valid
// text in code page 932 (Shift_JIS, in which the old editor stored Japanese names) without
// control characters, that text in UTF-8; otherwise every byte outside printable ASCII written
// as \xNN.
std::string PrintableName(const std::string& name);

// "head group 2", "body group 0" or, in the single-table form, "group 1".
std::string GroupName(const TableInfo& table, size_t group);

}  // namespace river
