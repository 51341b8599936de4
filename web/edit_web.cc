// The page's extraction for Replace: avbinfo's own `--extract`, then the list of the bitmaps'
// side files from the same extraction plan, so that the page knows which file holds which
// picture.
#include "edit_web.h"

#include <cstdio>
#include <string>

#include "avbinfo/cli.h"
#include "avbinfo/extract.h"
#include "avbinfo/extract_plan.h"
#include "avbinfo/inspect.h"
#include "avbinfo/report.h"
#include "avbinfo/source.h"
#include "platform/console.h"
#include "platform/file.h"

namespace river {
namespace {

bool WriteList(const char* avb, const char* listPath) {
  AvbReport report;
  AvbSource source;
  ExtractPlan plan;
  std::string reason;
  if (!InspectAvb(avb, &report, &reason) || !OpenAvbSource(avb, &source, &reason) ||
      !PlanExtraction(source, report, &plan, &reason)) {
    std::printf("%s: %s\n", avb, reason.c_str());
    return false;
  }
  std::string list;
  for (const SideFilePlan& file : plan.files) {
    if (!file.isRange) continue;  // the two header files
    list += Fmt("%lld %lld ", static_cast<long long>(file.start), static_cast<long long>(file.end));
    list += file.name;
    list += '\0';
  }
  File out = OpenWrite(listPath);
  return out && std::fwrite(list.data(), 1, list.size(), out.get()) == list.size() &&
         CloseChecked(out);
}

}  // namespace

int RunEditExtract(int argc, const char* const* argv) {
  if (argc != 4) {
    std::printf("usage: extract DIR AVB LIST\n");
    return kInfoFailure;
  }
  const int status = RunExtraction(argv[1], argv[2], false, stdout, stdout);
  std::fflush(stdout);
  if (status != kInfoSound) return status;
  if (!WriteList(argv[2], argv[3])) {
    std::fflush(stdout);
    return kInfoFailure;
  }
  return kInfoSound;
}

}  // namespace river
