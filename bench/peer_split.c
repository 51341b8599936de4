/* The floor for a split into many small side files: the same safe work as river's, and nothing
 * else, as a small C program. The source is opened once and read by position; each side file of
 * the manifest on standard input ("name offset length" a line, as river_bench_avb manifest
 * writes it) is written whole before it gets its name, so that nothing is ever written through an
 * entry of that name and no half file appears under it:
 *
 *   river_bench_peer anon SOURCE DIR < MANIFEST    made with O_TMPFILE and linked in; where the
 *                                                  name exists, linked under a temporary name
 *                                                  that is renamed over it
 *   river_bench_peer rename SOURCE DIR < MANIFEST  made under a temporary name, renamed into place
 *
 * Unlike river it looks no name up without regard to case, keeps no old file's permissions or
 * owner and handles no signal. Linux only. */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static unsigned char buffer[128 * 1024];

static void Fail(const char* what, const char* name) {
  fprintf(stderr, "river_bench_peer: %s %s: %s\n", what, name, strerror(errno));
  exit(1);
}

/* Copies `length` bytes from byte `offset` of `source` to the start of `dest`. */
static void Copy(int source, long long offset, int dest, long long length, const char* name) {
  long long done = 0;
  while (done < length) {
    size_t want =
        length - done < (long long)sizeof buffer ? (size_t)(length - done) : sizeof buffer;
    ssize_t got = pread(source, buffer, want, (off_t)(offset + done));
    if (got <= 0) Fail("cannot read for", name);
    if (pwrite(dest, buffer, (size_t)got, (off_t)done) != got) Fail("cannot write", name);
    done += got;
  }
}

int main(int argc, char** argv) {
  if (argc != 4 || (strcmp(argv[1], "anon") != 0 && strcmp(argv[1], "rename") != 0)) {
    fprintf(stderr, "usage: river_bench_peer anon|rename SOURCE DIR < MANIFEST\n");
    return 2;
  }
  const int anonymous = strcmp(argv[1], "anon") == 0;
  const char* dir = argv[3];
  const int source = open(argv[2], O_RDONLY | O_CLOEXEC);
  if (source < 0) Fail("cannot open", argv[2]);
  char name[1024];
  char path[4096];
  char temporary[4096];
  char self[64];
  long long offset;
  long long length;
  unsigned counter = 0;
  while (scanf("%1023s %lld %lld", name, &offset, &length) == 3) {
    snprintf(path, sizeof path, "%s/%s", dir, name);
    snprintf(temporary, sizeof temporary, "%s/.peer-%ld-%u", dir, (long)getpid(), counter++);
    if (anonymous) {
      const int fd = open(dir, O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
      if (fd < 0) Fail("cannot make a file for", path);
      Copy(source, offset, fd, length, path);
      snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
      if (linkat(AT_FDCWD, self, AT_FDCWD, path, AT_SYMLINK_FOLLOW) != 0) {
        if (errno != EEXIST) Fail("cannot link", path);
        if (linkat(AT_FDCWD, self, AT_FDCWD, temporary, AT_SYMLINK_FOLLOW) != 0) {
          Fail("cannot link", temporary);
        }
        if (rename(temporary, path) != 0) Fail("cannot rename to", path);
      }
      if (close(fd) != 0) Fail("cannot close", path);
    } else {
      const int fd = open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd < 0) Fail("cannot create", temporary);
      Copy(source, offset, fd, length, path);
      if (close(fd) != 0) Fail("cannot close", temporary);
      if (rename(temporary, path) != 0) Fail("cannot rename to", path);
    }
  }
  return 0;
}
