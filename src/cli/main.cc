// The river executable.
#include "cli/entry.h"

int main(int argc, char** argv) {
  return river::RunRiver(argc, argv);
}
