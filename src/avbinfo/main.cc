// The avbinfo executable.
#include <cstdio>

#include "avbinfo/cli.h"

int main(int argc, char** argv) {
  return river::RunAvbinfo(argc, argv, stdout, stderr);
}
