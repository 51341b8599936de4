#!/usr/bin/env bash
# Reliability checks: the whole test suite built with AddressSanitizer and
# UndefinedBehaviorSanitizer, then a bounded run of every fuzz target from its seeds (the corpus
# that make_seeds writes plus the entries kept under fuzz/corpus). Installs clang and its
# libFuzzer runtime when they are missing. RIVER_FUZZ_SECONDS sets the time per target.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${RIVER_FUZZ_SECONDS:-60}"
need=()
command -v clang++-14 >/dev/null || need+=(clang-14)
ls /usr/lib/llvm-14/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1 ||
  need+=(libclang-rt-14-dev)
command -v cmake >/dev/null || need+=(cmake)
command -v g++ >/dev/null || need+=(g++)
[ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
if [ ${#need[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${need[@]}" </dev/null
fi

# One command a line: under set -e a failure inside an && list would not stop the script.
cmake --preset asan
cmake --build --preset asan
ctest --preset asan

cmake --preset fuzz
cmake --build --preset fuzz
out=build/fuzz/ci
rm -rf "$out"
mkdir -p "$out"
# Every input is written to files and split or built there: a memory file system is faster.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  TMPDIR="$(mktemp -d /dev/shm/river-fuzz.XXXXXX)"
  export TMPDIR
  trap 'rm -rf "$TMPDIR"' EXIT
fi
./build/fuzz/fuzz/make_seeds "$out/seeds" >/dev/null
for target in split build path avbinfo; do
  mkdir -p "$out/$target" "$out/artifacts/$target"
  kept=()
  [ -d "fuzz/corpus/$target" ] && kept+=("fuzz/corpus/$target")
  echo "fuzz: ${target}_fuzzer for ${seconds}s"
  "./build/fuzz/fuzz/${target}_fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=20000 -print_final_stats=1 -artifact_prefix="$out/artifacts/$target/" \
    "$out/$target" "$out/seeds/$target" "${kept[@]}" 2>"$out/$target.log" ||
    { tail -n 60 "$out/$target.log"; echo "fuzz: ${target}_fuzzer found a fault"; exit 1; }
  grep -E '^(stat::number_of_executed_units|#[0-9]+[[:space:]]+DONE)' "$out/$target.log" || true
done
