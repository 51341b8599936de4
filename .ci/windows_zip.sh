#!/usr/bin/env bash
# The Windows zip as a Windows user gets it, called by windows.sh once the zip is made (wine set
# up there): its listing, the page, the samples, the texts with their line ends and byte order
# marks, the manuals, both programs' version resources and icons; then README.txt's console
# example run under wine in the unpacked folder against the Linux build, byte for byte, and the
# programs of the zip alone in a console and started from cmd.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

version=$(sed -n 's/^project(river VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
top="river-$version-win64"
zip="$PWD/build/mingw/$top.zip"
work="$PWD/build/mingw/zip-check"
fail() { echo "windows_zip.sh: $*" >&2; exit 1; }

# The listing: exactly these files, all at the top.
expected="$top/README.ja.txt $top/README.txt $top/avbinfo-manual.txt $top/avbinfo.exe"
expected+=" $top/body.avb $top/head.avb $top/river-manual.txt $top/river.exe $top/river.html"
listing=$(cmake -E tar tf "$zip" | grep -v '/$' | LC_ALL=C sort | paste -sd' ' -)
[ "$listing" = "$expected" ] || fail "the zip holds: $listing; expected: $expected"

rm -rf "$work" && mkdir -p "$work/windows" "$work/linux"
(cd "$work/windows" && cmake -E tar xf "$zip")
here="$work/windows/$top"
cmp dist/river.html "$here/river.html" || fail "river.html is not dist/river.html"
for sample in head.avb body.avb; do
  cmp "examples/$sample" "$here/$sample" || fail "$sample is not examples/$sample"
done

# Texts: every line ends in CR LF; README.txt is plain ASCII, the others UTF-8 with a byte order
# mark first; the manuals are rendered pages, not roff.
bom=$'\xef\xbb\xbf'
for text in README.txt README.ja.txt river-manual.txt avbinfo-manual.txt; do
  file="$here/$text"
  ! grep -q -v $'\r$' "$file" || fail "$text has a line that does not end in CR LF"
  [ "$(tail -c 2 "$file" | od -An -c | tr -d ' ')" = '\r\n' ] || fail "$text does not end in CR LF"
  if [ "$text" = README.txt ]; then
    ! LC_ALL=C grep -q -P '[^\x00-\x7f]' "$file" || fail "README.txt is not plain ASCII"
  else
    [ "$(head -c 3 "$file")" = "$bom" ] || fail "$text does not start with a UTF-8 byte order mark"
    iconv -f UTF-8 -t UTF-8 "$file" >/dev/null || fail "$text is not UTF-8"
  fi
done
grep -q -P '[\x{3040}-\x{30ff}]' "$here/README.ja.txt" || fail "README.ja.txt holds no Japanese"
for page in river avbinfo; do
  manual="$here/$page-manual.txt"
  grep -q $'^NAME\r$' "$manual" && grep -q "^       $page - " "$manual" ||
    fail "$page-manual.txt is not the rendered manual page"
  ! grep -q -E '^\.(TH|SH|B|TP) ' "$manual" || fail "$page-manual.txt holds roff requests"
done

# Each program carries its icon, in its four sizes, and a version resource with the project's
# version, name and description, as windres reads them back out of the program.
for program in river avbinfo; do
  resources=$(x86_64-w64-mingw32-windres -i "$here/$program.exe" -O rc)
  for line in "1 14 /\\* RT_GROUP_ICON \\*/" "1 3 /\\* RT_ICON \\*/" "2 3 /\\* RT_ICON \\*/" \
      "3 3 /\\* RT_ICON \\*/" "4 3 /\\* RT_ICON \\*/" \
      " FILEVERSION ${version//./, }, 0" " PRODUCTVERSION ${version//./, }, 0" \
      "VALUE \"FileVersion\", \"$version\"" "VALUE \"ProductVersion\", \"$version\"" \
      "VALUE \"ProductName\", \"river\"" "VALUE \"OriginalFilename\", \"$program.exe\"" \
      "VALUE \"FileDescription\", \"$program: [a-z]"; do
    grep -q "^ *$line" <<<"$resources" || fail "$program.exe has no resource line: $line"
  done
done

# README.txt's console example, as written there, in the unpacked folder: the command after
# "Type this line", answered Y, and the lines it shows after "You see:".
command=$(sed -n '/Type this line/,/^    river.exe /s/^    \(river\.exe .*\)\r$/\1/p' "$here/README.txt")
shown=$(awk '/You see:/ { on = 1; next }
  on && /^    / { sub(/^    /, ""); sub(/\r$/, ""); print; seen = 1; next }
  seen { exit }' "$here/README.txt")
[ "$command" = "river.exe 5 head body" ] || fail "README.txt's example is now: $command"
read -r -a words <<<"$command"
cp examples/head.avb examples/body.avb "$work/linux/"
before=$(ls "$here")
(cd "$here" && printf y | wine "${words[@]}" >"$work/windows.out") || fail "river.exe failed"
(cd "$work/linux" && printf y | "$root/build/ci/river" "${words[@]:1}" >"$work/linux.out")
! grep -q -v $'\r$' "$work/windows.out" || fail "river.exe printed a line without CR LF"
tr -d '\r' <"$work/windows.out" | cmp - "$work/linux.out" || fail "river.exe printed other lines"
[ "$shown" = "$(cat "$work/linux.out")" ] || fail "README.txt shows other lines than river prints"
cmp "$here/head.avb" "$work/linux/head.avb" || fail "river.exe built another head.avb"
cmp "$here/body.avb" examples/body.avb || fail "river.exe changed body.avb"
[ "$(ls "$here")" = "$before" ] || fail "the example left other files: $(ls "$here")"
echo "README.txt's example: the same lines and the same head.avb as the Linux build"

# The zip's programs started by a double-click (alone in their console: wine's console on a
# terminal) wait for a key at the end; started from cmd they do not.
RIVER_TEST_RUNNER=wine RIVER_TEST_BINARY="$here/river.exe" RIVER_TEST_AVBINFO="$here/avbinfo.exe" \
  build/ci/tests/e2e_test --gtest_filter='Terminal.AloneIn*:Terminal.StartedFromCmd*'
