#!/usr/bin/env bash
# .ci/layers.sh against wrong includes planted one at a time in a copy of src/: each is refused,
# with its file and line and what is wrong, and nothing else is; the copy as it is passes.
# Arguments: the project's root, a scratch directory.
set -uo pipefail
root="$1"
work="$2"
rm -rf "$work"
mkdir -p "$work"
failures=0

# file | line planted at its top | what the refusal says
cases=$(
  cat <<'CASES'
format/path.cc|#include "../platform/file.h"|includes "../platform/file.h": a header of src/ is named from src/
format/layout.cc|#include <platform/console.h>|includes <platform/console.h>: a header of src/ is included with quotes
platform/file.cc|#include <format/layout.h>|includes <format/layout.h>: a header of src/ is included with quotes
format/layout.cc|#include "platform/console.h"|includes platform/, which format/ may not use
platform/console.cc|#include "format/messages.h"|includes format/, which platform/ may not use
base/text.cc|#include "platform/file.h"|includes platform/, which base/ may not use
split/copy_range.cc|#include "build/primitives.h"|includes build/, which split/ may not use
avbinfo/extract.cc|#include "split/copy_range.h"|includes split/, which avbinfo/ may not use
cli/entry.cc|#include "avbinfo/cli.h"|includes avbinfo/, which cli/ may not use
build/primitives.cc|#include "layout.h"|includes "layout.h": a header of src/ is named from src/
format/side_files.cc|#include SIDE_FILES_HEADER|includes a header named by a macro
avbinfo/extract.cc|#include <windows.h>|includes <windows.h>, a header of the system
split/copy_range.cc|#include <unistd.h>|includes <unistd.h>, a header of the system
cli/entry.cc|#  include <sys/stat.h>|includes <sys/stat.h>, a header of the system
build/primitives.h|#include <stdio.h>|includes <stdio.h>, a header of the system
build/primitives.cc|#if defined(_WIN32)|asks which system it runs on (_WIN32)
avbinfo/extract.cc|#ifdef __linux__|asks which system it runs on (__linux__)
CASES
)

cp -r "$root/src" "$work/clean"
if ! out=$("$root/.ci/layers.sh" "$work/clean"); then
  echo "FAIL: the tree as it is refused:"
  echo "$out"
  failures=$((failures + 1))
fi

n=0
while IFS='|' read -r file planted said; do
  n=$((n + 1))
  tree="$work/case$n"
  cp -r "$work/clean" "$tree"
  { printf '%s\n' "$planted"; cat "$work/clean/$file"; } >"$tree/$file"
  out=$("$root/.ci/layers.sh" "$tree")
  status=$?
  faults=$(grep -c "^layers: $tree/" <<<"$out")
  if [ "$status" = 0 ] || [ "$faults" != 1 ] ||
    ! grep -qF "layers: $tree/$file:1 $said" <<<"$out"; then
    echo "FAIL: $file with '$planted' (status $status, $faults faults), expected '$said':"
    echo "$out"
    failures=$((failures + 1))
  fi
  rm -rf "$tree"
done <<<"$cases"

# The two programs' main.cc and the platform layer may ask, and include the system's headers.
tree="$work/allowed"
cp -r "$work/clean" "$tree"
for file in cli/main.cc avbinfo/main.cc platform/file.cc; do
  { printf '#include <windows.h>\n#if defined(_WIN32)\n#endif\n'; cat "$work/clean/$file"; } \
    >"$tree/$file"
done
if ! out=$("$root/.ci/layers.sh" "$tree"); then
  echo "FAIL: a system header or test in main.cc or src/platform refused:"
  echo "$out"
  failures=$((failures + 1))
fi

rm -rf "$work"
echo "layers_test: $n planted faults, $failures failures"
[ "$failures" = 0 ]
