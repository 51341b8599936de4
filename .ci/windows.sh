#!/usr/bin/env bash
# Windows stage of CI: cross-builds river.exe with MinGW-w64, runs the unit tests and the whole
# end-to-end suite under wine in a private prefix inside the build directory, and packs the zip.
set -euo pipefail
cd "$(dirname "$0")/.."
start=$(date +%s)

need=()
command -v cmake >/dev/null || need+=(cmake)
command -v g++ >/dev/null || need+=(g++)
[ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
command -v x86_64-w64-mingw32-g++-posix >/dev/null || need+=(g++-mingw-w64-x86-64)
[ -f /usr/src/googletest/CMakeLists.txt ] || need+=(googletest)
command -v wine >/dev/null || need+=(wine wine64)
[ -f /usr/share/i18n/locales/ja_JP ] || need+=(locales)
if [ ${#need[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${need[@]}"
fi

# Wine for console programs: no display, no debug output, no offer to install Mono or Gecko.
export WINEPREFIX="$PWD/build/mingw/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX"
wineboot -i

# A Japanese locale, compiled into the build directory, gives wine the double-byte ANSI code
# page 932 and lets it put such names on this file system.
locales="$PWD/build/mingw/locales"
if [ ! -d "$locales/ja_JP.UTF-8" ]; then
  mkdir -p "$locales"
  localedef -i ja_JP -f UTF-8 "$locales/ja_JP.UTF-8" || [ -d "$locales/ja_JP.UTF-8" ]
fi

# The zip takes the web page too when the web stage has built it.
web_page=()
[ ! -f build/wasm/web/river.html ] || web_page=(-DRIVER_WEB_PAGE="$PWD/build/wasm/web/river.html")
cmake --preset mingw "${web_page[@]}" && cmake --build --preset mingw && ctest --preset mingw
LOCPATH="$locales" LC_ALL=ja_JP.UTF-8 RIVER_TEST_EXPECT_ACP=932 ctest --preset mingw -R '^PlatformLeadBytes\.'

# The end-to-end suite is the host's test program, starting river.exe through wine.
cmake --preset ci && cmake --build --preset ci --target e2e_test
run_e2e() { RIVER_TEST_RUNNER=wine RIVER_TEST_BINARY="$PWD/build/mingw/river.exe" build/ci/tests/e2e_test "$@"; }
# Now and then wine fails to start a program at all (status 1, no output) when many start one
# after another; a test that fails is run once more on its own before the stage fails, so a
# fault of river's still fails it.
if ! run_e2e | tee build/mingw/e2e.log; then
  failed=$(sed -n 's/^\[  FAILED  \] \([A-Za-z0-9_./]*\) (.*/\1/p' build/mingw/e2e.log | paste -sd: -)
  [ -n "$failed" ] || exit 1
  echo "Running again on their own: $failed"
  run_e2e --gtest_filter="$failed"
fi
# Once more, the case of double-byte names, where wine finds the Japanese locale.
LOCPATH="$locales" RIVER_TEST_JAPANESE_LOCALE=ja_JP.UTF-8 RIVER_TEST_RUNNER=wine \
  RIVER_TEST_BINARY="$PWD/build/mingw/river.exe" build/ci/tests/e2e_test --gtest_filter='*CodePage932'

cpack --preset mingw
cmake -E tar tf build/mingw/river-*-win64.zip
wineserver -w
echo "Windows stage took $(($(date +%s) - start)) s"
