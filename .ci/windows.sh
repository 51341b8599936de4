#!/usr/bin/env bash
# Windows stage of CI: cross-builds river.exe with MinGW-w64, runs the unit tests and the whole
# end-to-end suite under wine in a private prefix inside the build directory, and packs the zip.
set -euo pipefail
cd "$(dirname "$0")/.."

# Wine's server ends the threads of a Windows program that it kills by sending them SIGQUIT, by
# process and thread id; when such a thread has already gone on its own, the id may by then
# belong to an unrelated process, such as a test of a suite running beside this stage, which then
# dies by SIGQUIT. Run in a PID namespace of its own, the stage's ids name no process outside it.
if [ -z "${RIVER_OWN_PID_NAMESPACE:-}" ]; then
  if unshare --pid --fork --mount-proc true 2>/dev/null; then
    RIVER_OWN_PID_NAMESPACE=1 exec unshare --pid --fork --mount-proc bash "$0" "$@"
  fi
  echo "windows.sh: no PID namespace can be made here; wine shares the process ids of this machine"
fi
start=$(date +%s)

need=()
command -v cmake >/dev/null || need+=(cmake)
command -v g++ >/dev/null || need+=(g++)
[ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
command -v x86_64-w64-mingw32-g++-posix >/dev/null || need+=(g++-mingw-w64-x86-64)
[ -f /usr/src/googletest/CMakeLists.txt ] || need+=(googletest)
command -v wine >/dev/null || need+=(wine wine64)
[ -f /usr/share/i18n/locales/ja_JP ] || need+=(locales)
command -v groff >/dev/null || need+=(groff)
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

# No page is given, as README's commands give none (one left in the cache by an earlier run is
# forgotten): the zip takes the built one kept in dist/, which the web stage checks.
web_page=(-U RIVER_WEB_PAGE)
# Names reach wine as the host's bytes and wine reads them by the host's locale, so every run
# here has a UTF-8 one: C.UTF-8, under which wine takes the Western code page 1252, and then the
# Japanese locale, under which it takes the double-byte code page 932.
export LC_ALL=C.UTF-8
japanese=(env LOCPATH="$locales" LC_ALL=ja_JP.UTF-8 RIVER_TEST_EXPECT_ACP=932)
# Now and then wine fails to start a program at all when many start one after another, and says
# so itself on its error output. Only then is a failed test run once more on its own, with wine's
# lines printed: when every failed test is one that wine failed to start a program for. Any other
# failure, river's or a test's, fails the stage at once. Wine's lines about a program that it did
# start are no such complaint: "wine: Unhandled page fault ..." is a crash of river's, and a
# rerun would hide it; nor are its notes on the prefix that it created or updated. Reads lines
# that each start with a test's name and ": ", prints those that say wine could not start a
# program.
wine_start_failures() {
  grep -E "^[^ ]+: (wine: (failed to open |could not load |'.*' is not owned by you|cannot use directory )|wine client error)" "$1" || true
}
# Ends the stage unless wine's complaint $1 (lines, each after a test's name) names every one of
# the failed tests $2 (one a line); else prints the complaint and the tests that run again.
only_wine_failed() {
  local complaint="$1" failed="$2" test plain=()
  if [ -z "$failed" ]; then exit 1; fi
  for test in $failed; do
    awk -v t="$test: " 'index($0, t) == 1 { n++ } END { exit n == 0 }' <<<"$complaint" ||
      plain+=("$test")
  done
  if [ ${#plain[@]} -gt 0 ]; then
    echo "Failed, with no complaint of wine's that it could not start the program: ${plain[*]}"
    exit 1
  fi
  echo "Wine itself failed to start a program:"
  echo "$complaint"
  echo "Running again on their own: $(paste -sd: - <<<"$failed")"
}

# The unit tests, which CTest starts under wine, and of which those of the programs start
# river.exe and avbinfo.exe with CreateProcessW. The same hiccup of wine's shows there in two
# ways: wine's own lines on the output of a test program that it could not start, or
# CreateProcessW failing with ERROR_INTERNAL_ERROR (1359), which the test prints as "cannot start
# <program>: error 1359": the new process ended before the program ran. Windows gives other codes
# for a program that is missing or refused (2, 3, 5, 193), and so does wine. Reads CTest's log of
# its last run, prints the lines of the tests' output that are such complaints, each after the
# name of its test.
unit_start_failures() {
  awk '/^[0-9]+\/[0-9]+ Test: / { test = $3 }
       /^<end of output>$/ { inside = 0 }
       inside == 2 { print test ": " $0 }
       inside == 1 { inside = 2 }
       /^Output:$/ { inside = 1 }' "$1" |
    tr -d '\r' >"$1.lines"
  { wine_start_failures "$1.lines"; grep -E '^[^ ]+: cannot start .*: error 1359$' "$1.lines"; } |
    awk '!seen[$0]++'
}
run_unit_twice() {
  local tested=build/mingw/Testing/Temporary
  rm -f "$tested/LastTestsFailed.log"
  if ! "$@"; then
    [ -f "$tested/LastTestsFailed.log" ] || exit 1
    only_wine_failed "$(unit_start_failures "$tested/LastTest.log")" \
      "$(sed -n 's/^[0-9]*://p' "$tested/LastTestsFailed.log")"
    "$@" --rerun-failed -j 1
  fi
}
cmake --preset mingw "${web_page[@]}" && cmake --build --preset mingw
run_unit_twice env RIVER_TEST_EXPECT_ACP=1252 ctest --preset mingw
run_unit_twice "${japanese[@]}" ctest --preset mingw -R '^(Utf16|WideNames|WideArguments)\.'

# The end-to-end suite is the host's test program, starting river.exe through wine.
cmake --preset ci && cmake --build --preset ci --target e2e_test
wine_log="$PWD/build/mingw/wine.log"
run_e2e() {
  RIVER_TEST_RUNNER="$PWD/.ci/wine_run.sh" RIVER_WINE_LOG="$wine_log" \
    RIVER_TEST_BINARY="$PWD/build/mingw/river.exe" \
    RIVER_TEST_AVBINFO="$PWD/build/mingw/src/avbinfo/avbinfo.exe" "$@"
}
# Waits up to ten seconds for a line matching $2 in the log $1: wine_run.sh's copy of wine's
# lines may still be on its way when wine has ended.
wait_for_line() {
  local tries=0
  until grep -qE "$2" "$1"; do
    if [ $((tries += 1)) -gt 1000 ]; then return 1; fi
    sleep 0.01
  done
}
# The recognition, seen to work on wine itself: wine refuses a prefix that is not the user's own
# before it starts anything, and a program that crashes under wine is no start failure.
check_recognition() {
  local refused="$PWD/build/mingw/refused-prefix" log="$PWD/build/mingw/wine-check.log"
  mkdir -p "$refused"
  if [ "$(id -u)" = 0 ]; then chown 65534 "$refused"; else refused=/; fi
  if [ "$(stat -c %u "$refused")" = "$(id -u)" ]; then
    echo "windows.sh: no prefix here that is not the user's own; the recognition is not checked"
    return
  fi
  : >"$log"
  if WINEPREFIX="$refused" RIVER_WINE_LOG="$log" RIVER_TEST_NAME=Check.Refused \
    .ci/wine_run.sh build/mingw/river.exe >/dev/null 2>&1 ||
    ! wait_for_line "$log" '^Check.Refused: wine: ' ||
    [ "$(wine_start_failures "$log")" != "$(grep '^Check.Refused: wine: ' "$log")" ]; then
    echo "windows.sh: wine's refusal of a prefix not the user's own is not seen as a start failure:"
    cat "$log"
    exit 1
  fi
  printf 'int main() { int* volatile p = nullptr; return *p; }\n' |
    x86_64-w64-mingw32-g++-posix -x c++ - -o build/mingw/crash.exe
  : >"$log"
  RIVER_WINE_LOG="$log" RIVER_TEST_NAME=Check.Crash .ci/wine_run.sh build/mingw/crash.exe \
    >/dev/null 2>&1 || true
  if ! wait_for_line "$log" '^Check.Crash: wine: Unhandled' ||
    [ -n "$(wine_start_failures "$log")" ]; then
    echo "windows.sh: a program that crashes under wine is taken for a start failure:"
    cat "$log"
    exit 1
  fi
}
check_recognition
run_e2e_twice() {
  local runner=("${@:1:$#-1}") filter="${*: -1}" failed complaint
  : >"$wine_log"
  if ! run_e2e "${runner[@]}" build/ci/tests/e2e_test "$filter" | tee build/mingw/e2e.log; then
    # A failed test's name, as gtest prints it after its run and in its summary.
    failed=$(sed -nE 's/^\[  FAILED  \] ([A-Za-z0-9_./]+)( \(|, where ).*/\1/p' build/mingw/e2e.log |
      sort -u)
    # Wine's lines in wine_run.sh's log, and those that a failed test printed (a terminal test
    # prints the screen), each after the test's name.
    complaint=$(awk '/^\[ RUN      \] / { test = $4 } test != "" { print test ": " $0 }' \
      build/mingw/e2e.log | cat "$wine_log" - | wine_start_failures /dev/stdin | awk '!seen[$0]++')
    only_wine_failed "$complaint" "$failed"
    : >"$wine_log"
    run_e2e "${runner[@]}" build/ci/tests/e2e_test --gtest_filter="$(paste -sd: - <<<"$failed")"
  fi
}
run_e2e_twice env --gtest_filter='*'
# Once more under code page 932: the names beyond ASCII, the interrupt and the terminal on such
# a name, the base name that ends in a trail byte 0x5C there, and river.exe's own sentences for
# a double-click and a drop, which are in Japanese there, and a Shift_JIS name by avbinfo.exe.
run_e2e_twice "${japanese[@]}" RIVER_TEST_JAPANESE_LOCALE=ja_JP.UTF-8 \
  --gtest_filter='*UnicodeNames.*:*Interrupt.*BeyondAscii:Terminal.NamesBeyondAscii*:*CodePage932:Terminal.ADrop*:Terminal.AloneInItsConsole*:Terminal.StartedFromCmd*:AvbinfoNames.*'

cpack --preset mingw
cmake -E tar tf build/mingw/river-*-win64.zip
bash .ci/windows_zip.sh
wineserver -w
echo "Windows stage took $(($(date +%s) - start)) s"
