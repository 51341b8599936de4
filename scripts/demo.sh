#!/usr/bin/env bash
# The demo in one command: builds river, copies the sample avatars of examples/ into a scratch
# folder, converts them with easy mode (river 5 head body), answering its overwrite question
# with y, shows what the converted AVB holds (avbinfo's summary and preview page), says where it
# is, takes it apart with avbinfo --extract and builds it again with river 2 to show that the
# bytes come back identical, and ends with the paths of the two programs. Each run makes the
# scratch folder anew.
#
#   scripts/demo.sh
#
# For the project's own tests: RIVER and AVBINFO name the binaries to use instead of building
# them, and RIVER_DEMO_DIR a scratch folder in place of build/demo.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
demo="${RIVER_DEMO_DIR:-$root/build/demo}"
river="${RIVER:-}"
avbinfo="${AVBINFO:-}"
build=""

# A path as the user can type it from where the demo was started.
shown() {
  case "$1" in
    "$PWD"/*) printf '%s\n' "${1#"$PWD"/}" ;;
    *) printf '%s\n' "$1" ;;
  esac
}

if [ -z "$river" ] || [ -z "$avbinfo" ]; then
  if ! command -v cmake >/dev/null; then
    echo "The demo needs cmake and a C++17 compiler (on Debian: apt-get install cmake g++)."
    exit 1
  fi
  build="$root/build/demo-build"
  log="$root/build/demo-build.log"
  mkdir -p "$root/build"
  echo "Building river and avbinfo in $(shown "$build") ..."
  if ! { cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DRIVER_BUILD_TESTS=OFF &&
    cmake --build "$build" --target river avbinfo manpages --parallel 4; } >"$log" 2>&1; then
    cat "$log"
    echo "The build failed; the log above is kept in $(shown "$log")."
    exit 1
  fi
  river="${river:-$build/river}"
  avbinfo="${avbinfo:-$build/src/avbinfo/avbinfo}"
fi

rm -rf "$demo"
mkdir -p "$demo"
cp "$root/examples/head.avb" "$root/examples/body.avb" "$demo/"
shown_demo="$(shown "$demo")"
echo "Copied the samples head.avb and body.avb into $shown_demo."
echo "Running in $shown_demo: echo y | river 5 head body"
echo

status=0
(cd "$demo" && echo y | "$river" 5 head body) || status=$?
if [ "$status" -ne 0 ]; then
  echo
  echo "river failed with exit status $status; the samples stay in $shown_demo."
  exit "$status"
fi

AVBINFO="$avbinfo" "$root/scripts/avbinfo-demo-tail.sh" "$shown_demo/head.avb" || status=$?
echo
if [ "$status" -ne 0 ]; then
  echo "avbinfo found the converted AVB $shown_demo/head.avb unsound (exit status $status)."
  exit "$status"
fi
echo "The converted avatar is $shown_demo/head.avb ($(wc -c <"$demo/head.avb" | tr -d ' ') bytes):"
echo "the head and the body in one AVB of the two-table form. It replaced the copy of the head"
echo "sample; examples/ is untouched. Open $shown_demo/head.html in a browser to see its pictures."

# The round trip: avbinfo takes the converted AVB apart into side files, river 2 builds them
# into the same bytes again.
echo
echo "== The round trip: take the converted AVB apart and build it again"
echo "Running in $shown_demo: avbinfo --extract edit head.avb"
(cd "$demo" && "$avbinfo" --extract edit head.avb) || status=$?
if [ "$status" -eq 0 ]; then
  echo "Running in $shown_demo: river 2 edit/head"
  (cd "$demo" && "$river" 2 edit/head) || status=$?
fi
if [ "$status" -ne 0 ]; then
  echo "The round trip failed (exit status $status)."
  exit "$status"
fi
if ! cmp -s "$demo/head.avb" "$demo/edit/head.AVB"; then
  echo "The rebuilt $shown_demo/edit/head.AVB differs from $shown_demo/head.avb."
  exit 1
fi
echo "$shown_demo/edit/head.AVB and $shown_demo/head.avb are identical," \
  "$(wc -c <"$demo/edit/head.AVB" | tr -d ' ') bytes each."
echo "To change a picture, edit a bitmap in $shown_demo/edit (any paint program that saves"
echo "24-bit BMP) and run river 2 $shown_demo/edit/head again."
echo "Run the demo again to start over."
echo "Without a console, dist/river.html does the same conversion in a web browser: open it, give"
echo "it the head and the body AVB, and it saves the converted avatar. It runs this round trip"
echo "too: under \"Change a picture\", Replace any picture by a BMP, PNG, JPEG or GIF (Download"
echo "gives it as PNG for a paint program), and Save gives the avatar built again with it."
echo
echo "The programs are $(shown "$river") and $(shown "$avbinfo")."
if [ -n "${build:-}" ]; then
  echo "To call them by name, install both with their manual pages and put them on the PATH:"
  echo "  cmake --install $(shown "$build") --prefix ~/.local --strip"
  echo '  export PATH="$HOME/.local/bin:$PATH"'
fi
