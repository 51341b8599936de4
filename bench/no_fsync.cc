// A preload library for the benchmark alone: fsync and fdatasync return at once, so that the
// time a build spends waiting for the disk can be told apart from the time it spends copying.
// The program itself always waits for its output to reach the disk before replacing a file.
extern "C" int fsync(int) { return 0; }
extern "C" int fdatasync(int) { return 0; }
