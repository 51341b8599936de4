// Argument handling of avbinfo. Reports go to standard output; a file that cannot be read, a
// page that cannot be written and a wrong command line get one line on the error output.
#include "avbinfo/cli.h"

#include <cstring>
#include <string>
#include <vector>

#include "avbinfo/extract.h"
#include "avbinfo/html_page.h"
#include "avbinfo/inspect.h"
#include "avbinfo/report.h"
#include "avbinfo/text_report.h"
#include "platform/console.h"
#include "platform/file.h"

namespace river {
namespace {

// Turns the command line into either an extraction, handed over whole to RunExtraction, or one
// report per file with an optional HTML page. RunAvbinfo gathers options and file names in a
// single pass, then checks how they combine, and opens an AVB only after that, so a wrong command
// line ends before a file is written. UsageError ends the parsing and combination checks that
// fail, and TakePath fetches the value of an option that needs one. In the report loop the exit
// status starts at kInfoSound and can only get worse.
const char kUsage[] =
    "Usage: avbinfo FILE...\n"
    "       avbinfo --html OUT.html FILE\n"
    "       avbinfo --extract DIR [--force] FILE\n"
    "Prints what each AVB avatar file holds, of the single-table or the two-table form: its\n"
    "name, infoBlockSize and icon, every table with its image groups, the range, size and\n"
    "dimensions of every bitmap, and the faults of its layout.\n"
    "  --html OUT.html  also write a page that shows the avatar's pictures (one FILE only)\n"
    "  --extract DIR    write into DIR the side files from which river 2 builds the\n"
    "                   two-table FILE again, byte for byte (one FILE only)\n"
    "  --force          extract a FILE that a rebuild would not give back the same, and\n"
    "                   replace side files that exist in DIR\n"
    "  --help           print this text\n"
    "Exit status: 0 when no file has a problem, 1 when one has, 2 when a file cannot be read\n"
    "or is no AVB.\n";

// An empty message leaves the usage text alone, without an error line before it.
int UsageError(std::FILE* err, const std::string& message) {
  if (!message.empty()) Put(err, Fmt("avbinfo: %s\n", message.c_str()));
  Put(err, kUsage);
  return kInfoFailure;
}

// A lone "-" and an empty argument are no options, so RunAvbinfo takes them as file names.
bool IsOption(const std::string& arg) {
  return arg.size() > 1 && arg[0] == '-';
}

// Takes the path that follows the option at argv[*i]: there must be one, not empty and no
// option (a folder or page named like an option is written ./--force).
bool TakePath(int argc, const char* const* argv, int* i, const std::string& needs,
              std::string* path, std::string* why) {
  if (*i + 1 >= argc) {
    *why = needs;
    return false;
  }
  const std::string next = argv[*i + 1];
  if (next.empty()) {
    *why = needs + ", not an empty one";
    return false;
  }
  if (IsOption(next)) {
    *why = needs + ", not the option " + next + " (write ./" + next + " for one of that name)";
    return false;
  }
  *path = next;
  // Moves the caller's index onto the path, so that the loop's own ++i steps past it. On failure
  // both the index and *path stay as they were.
  ++*i;
  return true;
}

}  // namespace

int RunAvbinfo(int argc, const char* const* argv, std::FILE* out, std::FILE* err) {
  std::vector<std::string> files;
  std::string page;
  std::string extractDir;
  bool extract = false;
  bool force = false;
  // Cleared by "--", after which every argument is a file name, even "--help" or "-x.avb".
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Acts as soon as it is reached: later arguments are not looked at, but an error before it has
    // already returned.
    if (options && arg == "--help") {
      Put(out, kUsage);
      return kInfoSound;
    }
    if (options && arg == "--html") {
      std::string why;
      if (!TakePath(argc, argv, &i, "--html needs the path of the page", &page, &why)) {
        return UsageError(err, why);
      }
    } else if (options && arg == "--extract") {
      std::string why;
      if (!TakePath(argc, argv, &i, "--extract needs the directory of the side files", &extractDir,
                    &why)) {
        return UsageError(err, why);
      }
      extract = true;
    } else if (options && arg == "--force") {
      force = true;
    } else if (options && arg == "--") {
      options = false;
    } else if (options && IsOption(arg)) {
      return UsageError(err, "unknown option " + arg);
    } else {
      files.push_back(arg);
    }
  }
  // With argc of 1 nothing was typed, so the usage text suffices; options without a file also get
  // the message.
  if (files.empty()) return UsageError(err, argc > 1 ? "no FILE given" : "");
  // A nonempty page means that --html was given, since TakePath refuses an empty path.
  if (!page.empty() && files.size() != 1) {
    return UsageError(err, "--html takes exactly one FILE");
  }

  // RunExtraction inspects the file itself and gives the exit status, so the report loop is not
  // entered.
  if (extract) {
    if (!page.empty()) return UsageError(err, "--extract and --html do not go together");
    if (files.size() != 1) return UsageError(err, "--extract takes exactly one FILE");
    return RunExtraction(extractDir, files[0], force, out, err);
  }
  if (force) return UsageError(err, "--force goes only with --extract");
  // The page never takes the place of the AVB it shows, under whatever name or link.
  if (!page.empty() && SameFile(page, files[0])) {
    Put(err, Fmt("avbinfo: %s is %s itself: the page would replace the AVB\n", page.c_str(),
                 files[0].c_str()));
    return kInfoFailure;
  }

  int status = kInfoSound;
  for (size_t f = 0; f < files.size(); ++f) {
    AvbReport report;
    std::string reason;
    if (!InspectAvb(files[f], &report, &reason)) {
      // Flushes the reports first, so that the error line follows them when both streams go to the
      // same place.
      std::fflush(out);
      Put(err, Fmt("avbinfo: %s: %s\n", files[f].c_str(), reason.c_str()));
      status = kInfoFailure;
      continue;
    }
    if (f > 0) Put(out, std::string(1, '\n'));
    PrintReport(out, report);
    // Replaces only kInfoSound: an unreadable file followed by one with problems still ends in 2,
    // not 1.
    if (!report.problems.empty() && status == kInfoSound) status = kInfoProblems;
    if (!page.empty()) {
      if (!WriteHtmlPage(page, report, &reason)) {
        std::fflush(out);
        Put(err, Fmt("avbinfo: %s\n", reason.c_str()));
        return kInfoFailure;
      }
    }
  }
  std::fflush(out);
  return status;
}

}  // namespace river
