#!/usr/bin/env bash
# The order of the layers in src/, as README.md's map gives it: base (pure text helpers) under
# everything; format (the file format, pure) and platform (the operating system, knowing nothing
# of AVBs) on it, side by side; split and build, the operations, on both; avbinfo, the inspector,
# on both; cli, the entry of river, on top of everything but avbinfo. The build holds each layer to it too (a layer's library sees
# only the headers of the layers it links); this names every fault at once, with its line.
#
# Fails, naming each one, on:
# - an include of a layer that the including file's layer may not use;
# - a header of src/ named otherwise than from src/ within quotes ("folder/name.h"): through
#   "../", in angle brackets, or by a macro;
# - outside src/platform and the two main.cc: a header of the system (in angle brackets, only the
#   C++ library's own, such as <cstdio>, are allowed), or a test of the operating system
#   (_WIN32 and the like), since the platform layer alone knows which one it runs on.
# Argument: the source tree (default src).
set -uo pipefail
cd "$(dirname "$0")/.."
src="${1:-src}"

allowed() {
  case "$1" in
    base) echo "base" ;;
    format) echo "format base" ;;
    platform) echo "platform base" ;;
    split) echo "split format platform base" ;;
    build) echo "build format platform base" ;;
    avbinfo) echo "avbinfo format platform base" ;;
    cli) echo "cli split build format platform base" ;;
    *) echo "" ;;
  esac
}

# The folders of src/, the layers.
layers=" $(find "$src" -mindepth 1 -maxdepth 1 -type d -printf '%f ') "
system_tests='\b(_WIN32|_WIN64|__MINGW32__|__MINGW64__|__CYGWIN__|__linux__|__unix__|__APPLE__)\b'

against=0
fault() {
  echo "layers: $1"
  against=$((against + 1))
}
while IFS= read -r file; do
  relative="${file#"$src"/}"
  layer="${relative%%/*}"
  ok=" $(allowed "$layer") "
  knows_system=0
  if [ "$layer" = platform ] || [ "$relative" = cli/main.cc ] || [ "$relative" = avbinfo/main.cc ]
  then
    knows_system=1
  fi
  while IFS=: read -r line text; do
    name=$(sed -n 's|^[[:space:]]*#[[:space:]]*include[[:space:]]*\(["<][^">]*[">]\).*|\1|p' \
      <<<"$text")
    case "$name" in
      \"*\")
        name="${name:1:${#name}-2}"
        used="${name%%/*}"
        if [[ ! "$name" =~ ^[a-z_]+/[A-Za-z0-9_.]+$ || "$name" == *..* ]]; then
          fault "$file:$line includes \"$name\": a header of src/ is named from src/, \"folder/name.h\""
        elif [[ "$ok" != *" $used "* ]]; then
          fault "$file:$line includes $used/, which $layer/ may not use (it may use:$ok)"
        fi
        ;;
      \<*\>)
        name="${name:1:${#name}-2}"
        used="${name%%/*}"
        if [[ "$name" == */* && "$layers" == *" $used "* ]]; then
          fault "$file:$line includes <$name>: a header of src/ is included with quotes, \"$name\""
        elif [ "$knows_system" = 0 ] && [[ ! "$name" =~ ^[a-z_]+$ ]]; then
          fault "$file:$line includes <$name>, a header of the system: only src/platform/ and the two main.cc may"
        fi
        ;;
      *) fault "$file:$line includes a header named by a macro: name it, \"folder/name.h\"" ;;
    esac
  done < <(grep -nE '^[[:space:]]*#[[:space:]]*include' "$file")
  if [ "$knows_system" = 0 ]; then
    while IFS=: read -r line text; do
      fault "$file:$line asks which system it runs on ($(grep -oE "$system_tests" <<<"$text" | head -1)): only src/platform/ and the two main.cc may"
    done < <(grep -nE "$system_tests" "$file")
  fi
done < <(find "$src" -name '*.h' -o -name '*.cc' | sort)

if [ "$against" -gt 0 ]; then
  echo "layers: $against faults against the order of the layers"
  exit 1
fi
echo "layers: every include in $src follows the order of the layers"
