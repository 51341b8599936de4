// A preload library for the benchmark alone: fsync, fdatasync and sync_file_range return at
// once, so that the time a build spends on the disk can be told apart from the time it spends
// copying. The program itself always waits for its output to reach the disk before replacing a
// file.
#include <sys/types.h>

extern "C" int fsync(int) {
  return 0;
}
extern "C" int fdatasync(int) {
  return 0;
}
extern "C" int sync_file_range(int, off_t, off_t, unsigned int) {
  return 0;
}
