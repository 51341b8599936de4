// The overwrite question: one line without a line end, then single keys until y, Y, n or N.
#include "build/overwrite.h"

#include <cstdio>

#include "build/process_end.h"
#include "format/messages.h"
#include "platform/console.h"
#include "platform/file.h"

namespace river {

void AskOverwrite(const std::string& outputPath) {
  // Whatever has the output's name is asked about, even what cannot be read: it is not opened.
  if (!EntryExists(outputPath)) return;
  Print(kOverwriteQuestion, outputPath.c_str());
  std::fflush(stdout);
  for (;;) {
    const int key = ReadKey();
    if (key == 'y' || key == 'Y') {
      Print(kOverwriteYes);
      return;
    }
    // The end of the input, or a read that fails, answers no.
    if (key == 'n' || key == 'N' || key < 0) {
      Print(kOverwriteNo);
      throw ProcessEnd{kFailureStatus};
    }
  }
}

}  // namespace river
