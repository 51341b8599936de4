// avbinfo on sound files: the single-table samples, the two-table files that river writes from
// them in each of its ways, and the exit statuses of the command line.
#include <gtest/gtest.h>

#include "support.h"

namespace river::test {
namespace {

TEST(Scratch, Print) {
  TempDir dir;
  dir.Write("S.avb", MakeAvb(SampleHead()).bytes);
  dir.Write("B.avb", MakeAvb(SampleBody()).bytes);
  InfoRun run = RunAvbinfoIn(dir.path(), {"S.avb", "B.avb"});
  std::printf("%s---\n%s%d\n", run.out.c_str(), run.err.c_str(), run.status);
  ConvertSamples(dir, false);
  run = RunAvbinfoIn(dir.path(), {"HEAD.avb"});
  std::printf("%s---\n%s%d\n", run.out.c_str(), run.err.c_str(), run.status);
  TempDir easy;
  ConvertSamples(easy, true);
  run = RunAvbinfoIn(easy.path(), {"HEAD.avb", "--html", "p.html"});
  std::printf("%s---\n%s%d\n", run.out.c_str(), run.err.c_str(), run.status);
  std::printf("%s\n", easy.Read("p.html").substr(0, 3000).c_str());
}

}  // namespace
}  // namespace river::test
