// The overwrite question: one line without a line end, then single keys until y, Y, n or N.
#include "build/overwrite.h"

#include <cstdio>

#include "build/process_end.h"
#include "format/messages.h"
#include "platform/console.h"
#include "platform/file.h"

namespace river {
namespace {

bool IsAnswer(int key) {
  return key == 'y' || key == 'Y' || key == 'n' || key == 'N';
}

}  // namespace

void AskOverwrite(const std::string& outputPath, Reporter& report) {
  // Whatever has the output's name is asked about, even what cannot be read: it is not opened.
  if (!EntryExists(outputPath)) return;
  report.Say(kOverwriteQuestion, outputPath.c_str());
  report.Flush();
  const int key = ReadAnswerKey(IsAnswer);
  if (key == 'y' || key == 'Y') {
    report.Say(kOverwriteYes);
    return;
  }
  // The end of the input, or a read that fails, answers no.
  report.Say(kOverwriteNo);
  throw ProcessEnd{};
}

}  // namespace river
