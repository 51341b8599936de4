// The program inside the web page: river itself, and avbinfo's inspection written out for the
// page's preview. The page's worker calls it once per task on files in the in-memory file system:
//
//   river ARG...                 runs river on its arguments, as the console program does
//   why WHY ARG...               the same, and writes to WHY why river refused, as a code
//                                (RefusalCode), or nothing when it did not
//   inspect AVB REPORT.json TEXT  inspects AVB; writes the report as JSON for the preview and
//                                avbinfo's text summary; on a file that is no AVB, the reason
//                                goes to standard output, the report says why as a code and the
//                                status is 2
//   extract DIR AVB LIST         avbinfo --extract DIR AVB, and the list of the bitmaps' side
//                                files for the page's Replace (edit_web.h)
//   warm HEAD BODY               writes the small pair that a fresh worker converts to warm up
//                                (warm_up.h)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "avbinfo/cli.h"
#include "avbinfo/html_page.h"
#include "avbinfo/inspect.h"
#include "avbinfo/report.h"
#include "avbinfo/text_report.h"
#include "cli/entry.h"
#include "edit_web.h"
#include "format/messages.h"
#include "platform/console.h"
#include "platform/file.h"
#include "split/copy_range.h"
#include "warm_up.h"

namespace river {
namespace {

// Text as a JSON string: quotes, backslashes and control bytes escaped. Names are printable
// ASCII already (PrintableName); any other byte is passed on.
std::string Json(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      out += Fmt("\\u%04x", u);
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string Number(int64_t value) {
  return Fmt("%lld", static_cast<long long>(value));
}

// The part a bitmap plays, as a code: "icon", "image", "mask", "maskA" or "maskB".
std::string PartCode(const std::string& label) {
  if (label == "mask A") return "maskA";
  if (label == "mask B") return "maskB";
  return label;
}

// The table's kind: "single" (the single-table form's one table), "head" or "body".
std::string TableKind(const TableInfo& table) {
  if (table.label == "head table") return "head";
  if (table.label == "body table") return "body";
  return "single";
}

std::string BitmapJson(const BitmapInfo& b) {
  std::string out = "{\"label\":" + Json(b.label) + ",\"part\":" + Json(PartCode(b.label)) +
                    ",\"shared\":" + (b.shared ? "true" : "false") +
                    ",\"summary\":" + Json(BitmapSummary(b));
  const bool picture = b.inFile && b.Size() > 0;
  out += ",\"picture\":" + std::string(picture ? "true" : "false");
  if (picture) out += ",\"start\":" + Number(b.start) + ",\"end\":" + Number(b.end);
  if (picture && Drawable(b)) {
    out += ",\"width\":" + Number(b.width) +
           ",\"height\":" + Number(b.height < 0 ? -b.height : b.height);
  }
  return out + "}";
}

// Findings as [{"kind": CODE, "text": LINE}, ...].
std::string Findings(const std::vector<Finding>& list) {
  std::string out = "[";
  for (size_t i = 0; i < list.size(); ++i) {
    out += std::string(i > 0 ? "," : "") + "{\"kind\":" + Json(list[i].kind) +
           ",\"text\":" + Json(list[i].text) + "}";
  }
  return out + "]";
}

std::string ReportJson(const AvbReport& r) {
  std::string out = "{\"name\":" + Json(PrintableName(r.name));
  out += ",\"form\":" + std::string(r.form == AvbForm::kTwoTable ? "\"two\"" : "\"single\"");
  out += ",\"fileSize\":" + Number(r.fileSize);
  out += ",\"line\":" + Json(FileLine(r));
  out += ",\"icon\":" + BitmapJson(r.icon) + ",\"tables\":[";
  for (size_t t = 0; t < r.tables.size(); ++t) {
    const TableInfo& table = r.tables[t];
    out += std::string(t > 0 ? "," : "") + "{\"title\":" + Json(TableTitle(table)) +
           ",\"kind\":" + Json(TableKind(table)) + ",\"groups\":[";
    for (size_t g = 0; g < table.groups.size(); ++g) {
      const GroupInfo& group = table.groups[g];
      out += std::string(g > 0 ? "," : "") + "{\"name\":" + Json(GroupName(table, g)) +
             ",\"first\":" + Number(group.firstRecord) + ",\"last\":" + Number(group.lastRecord) +
             ",\"summary\":" + Json(GroupSummary(group)) + ",\"bitmaps\":[";
      for (size_t b = 0; b < group.bitmaps.size(); ++b) {
        out += (b > 0 ? "," : "") + BitmapJson(group.bitmaps[b]);
      }
      out += "]}";
    }
    out += "]}";
  }
  out += "],\"problems\":" + Findings(r.problems) + ",\"remarks\":" + Findings(r.remarks) + "}";
  return out;
}

bool WriteText(const std::string& path, const std::string& text) {
  File out = OpenWrite(path);
  return out && std::fwrite(text.data(), 1, text.size(), out.get()) == text.size() &&
         CloseChecked(out);
}

int Inspect(const char* avb, const char* jsonPath, const char* textPath) {
  AvbReport report;
  std::string reason;
  if (!InspectAvb(avb, &report, &reason)) {
    // The report then says only why: {"refusal": CODE, "reason": LINE}.
    std::printf("%s: %s\n", avb, reason.c_str());
    std::fflush(stdout);
    WriteText(jsonPath,
              "{\"refusal\":" + Json(report.refusal) + ",\"reason\":" + Json(reason) + "}");
    return kInfoFailure;
  }
  File text = OpenWrite(textPath);
  if (!text || !WriteText(jsonPath, ReportJson(report))) return kInfoFailure;
  PrintReport(text.get(), report);
  if (!CloseChecked(text)) return kInfoFailure;
  return report.problems.empty() ? kInfoSound : kInfoProblems;
}

// The line was said with `format`. The table's texts are compared as texts: each file that
// includes the table may hold its own copy of a text, so their addresses may differ.
bool Said(const Reporter::Line& line, const char* format) {
  return std::strcmp(line.format, format) == 0;
}

// Why a run refused, as a code for the page, from the message of the table it said the refusal
// with (the first such line): "tooManyMoods", "reach2GiB", "damaged", "nameClash",
// "unreadable", "badBitmap", "notSupported", "swapped", "writeFailed"; empty when no line is a
// refusal the page tells apart. "Not enough memory." is said when the first 4096 bytes of an AVB
// cannot be read: of a file that the page found long enough, that it could not be read.
std::string RefusalCode(const std::vector<Reporter::Line>& said) {
  struct Entry {
    const char* format;
    const char* code;
  };
  // A name that two files match but for letter case is said among other lines in one text (of
  // the format "%s"), before the line of what could not be opened or made: that line gives the
  // code. In the page's folder it does not arise: its two AVBs never share a name but for case,
  // and no side file's name ends in .avb.
  static const Entry kCodes[] = {
      {kTooManyMoods, "tooManyMoods"},       {kReach2GiB, "reach2GiB"},
      {kSharedHeaderFile, "nameClash"},      {kIconIsGroupBitmap, "nameClash"},
      {kCantOpenAvb, "unreadable"},          {kCantOpenFile, "unreadable"},
      {kCantReadFile, "unreadable"},         {kChangedWhileRead, "unreadable"},
      {kFolderUnlisted, "unreadable"},       {kGetXYsizeError, "badBitmap"},
      {kNotEnoughMemory, "unreadable"},      {kNotSupportedType, "notSupported"},
      {kHeadAndBodySwapped, "swapped"},      {kCantCreateOutput, "writeFailed"},
      {kCantWriteFile, "writeFailed"},       {kSeekError, "writeFailed"},
      {kWriteError, "writeFailed"},          {kHeaderWriteError, "writeFailed"},
      {kCantFinishOutput, "writeFailed"},    {kCantReplace, "writeFailed"},
      {kFolderInPlace, "writeFailed"},       {kHalfSizeSeekError, "writeFailed"},
      {kHalfWidthWriteError, "writeFailed"}, {kHalfHeightWriteError, "writeFailed"},
  };
  // A broken file's line ends in its reason: the 2 GiB one is told apart from damage.
  const std::string tooLarge = std::string(": ") + kFileTooLarge + ".\n";
  for (const Reporter::Line& line : said) {
    // A group bitmap that the split could not copy out of the AVB: the line begins with the
    // copy's code, which tells an AVB that could not be read from a bitmap that could not be
    // written.
    if (Said(line, kGroupWriteError)) {
      const long code = std::strtol(line.text.c_str(), nullptr, 10);
      const bool read = code == kCopySourceOpen || code == kCopySeek || code == kCopyChunkRead ||
                        code == kCopyRestRead;
      return read ? "unreadable" : "writeFailed";
    }
    if (Said(line, kBrokenAvb) || Said(line, kBrokenHeader)) {
      const std::string& t = line.text;
      const bool large = t.size() >= tooLarge.size() &&
                         t.compare(t.size() - tooLarge.size(), tooLarge.size(), tooLarge) == 0;
      return large ? "reach2GiB" : "damaged";
    }
    for (const Entry& entry : kCodes) {
      if (Said(line, entry.format)) return entry.code;
    }
  }
  return std::string();
}

int RiverWhy(int argc, char** argv) {
  Reporter report(stdout);
  const int status = RunRiver(argc - 1, argv + 1, report);
  const std::string code = status == 0 ? std::string() : RefusalCode(report.said());
  if (!WriteText(argv[1], code)) return status == 0 ? kInfoFailure : status;
  return status;
}

}  // namespace
}  // namespace river

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "river") == 0) return river::RunRiver(argc - 1, argv + 1);
  if (argc == 5 && std::strcmp(argv[1], "inspect") == 0) {
    return river::Inspect(argv[2], argv[3], argv[4]);
  }
  if (argc >= 3 && std::strcmp(argv[1], "why") == 0) return river::RiverWhy(argc - 1, argv + 1);
  if (argc >= 2 && std::strcmp(argv[1], "extract") == 0) {
    return river::RunEditExtract(argc - 1, argv + 1);
  }
  if (argc >= 2 && std::strcmp(argv[1], "warm") == 0) {
    return river::RunWarmUpPair(argc - 1, argv + 1);
  }
  std::printf(
      "usage: river ARG... | why WHY ARG... | inspect AVB REPORT.json TEXT | extract DIR AVB LIST "
      "| warm HEAD "
      "BODY\n");
  return 2;
}
