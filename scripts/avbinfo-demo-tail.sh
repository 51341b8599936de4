#!/usr/bin/env bash
# The end of the demo: prints avbinfo's summary of a converted AVB and writes its preview page.
#   scripts/avbinfo-demo-tail.sh AVB [PAGE]
# PAGE defaults to the AVB's path with .html in place of its extension. The avbinfo binary is
# $AVBINFO when set, else the first built in build/demo-build, build/dev or build/ci, else the
# one on the PATH.
set -euo pipefail

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: $0 AVB [PAGE]" >&2
  exit 2
fi
avb=$1
page=${2:-${avb%.*}.html}

root="$(cd "$(dirname "$0")/.." && pwd)"
avbinfo=${AVBINFO:-}
if [ -z "$avbinfo" ]; then
  for candidate in "$root"/build/{demo-build,dev,ci}/src/avbinfo/avbinfo; do
    if [ -x "$candidate" ]; then avbinfo=$candidate; break; fi
  done
fi
avbinfo=${avbinfo:-avbinfo}

echo
echo "== avbinfo $avb"
status=0
"$avbinfo" --html "$page" "$avb" || status=$?
if [ "$status" -ne 2 ] && [ -f "$page" ]; then
  echo "Preview page: $page"
fi
exit "$status"
