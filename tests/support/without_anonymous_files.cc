// Runs a program as on a system that makes no anonymous files, or cannot link them in: a seccomp
// filter answers every open with O_TMPFILE with EOPNOTSUPP (what a file system without them
// says), or with --no-link lets those through and answers every linkat with ENOENT (what an
// unprivileged process without /proc gets). Everything else passes. Linux on x86-64 only; elsewhere
// it says so and exits with 3.
//
//   river_test_without_anonymous_files [--no-link] PROGRAM [ARGUMENT...]
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#if defined(__linux__) && defined(__x86_64__) && defined(O_TMPFILE)
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

#include <cstddef>
#include <cstdint>

namespace {

bool Install(bool noLink) {
  const unsigned flagsLow = offsetof(seccomp_data, args) + 2 * sizeof(uint64_t);
  const unsigned tmpfile = static_cast<unsigned>(O_TMPFILE & ~O_DIRECTORY);
  const unsigned refuseLink = SECCOMP_RET_ERRNO | (ENOENT & SECCOMP_RET_DATA);
  const unsigned refuseTmpfile = SECCOMP_RET_ERRNO | (EOPNOTSUPP & SECCOMP_RET_DATA);
  sock_filter program[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_linkat, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, noLink ? refuseLink : SECCOMP_RET_ALLOW),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat, 0, 3),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, flagsLow),
      BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, tmpfile, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, noLink ? SECCOMP_RET_ALLOW : refuseTmpfile),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog filter{static_cast<unsigned short>(sizeof program / sizeof program[0]), program};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  int first = 1;
  const bool noLink = argc > 1 && std::strcmp(argv[1], "--no-link") == 0;
  if (noLink) ++first;
  if (argc <= first) {
    std::fprintf(stderr, "usage: %s [--no-link] PROGRAM [ARGUMENT...]\n", argv[0]);
    return 2;
  }
  if (!Install(noLink)) {
    std::perror("seccomp");
    return 3;
  }
  execvp(argv[first], argv + first);
  std::perror(argv[first]);
  return 127;
}

#else

int main() {
  std::fprintf(stderr, "no seccomp filter for anonymous files here\n");
  return 3;
}

#endif
