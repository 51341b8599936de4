#!/usr/bin/env bash
# The order of the layers in src/, as README.md's layout section gives it: format (the file
# format, pure) and platform (the operating system, knowing nothing of AVBs) at the bottom, side
# by side; split and build, the operations, on both; avbinfo, the inspector, on both; cli, the
# entry of river, on top of everything but avbinfo. Fails, naming each one, on an include of a
# layer that the including file's layer may not use. Argument: the source tree (default src).
set -uo pipefail
cd "$(dirname "$0")/.."
src="${1:-src}"

allowed() {
  case "$1" in
    format) echo "format" ;;
    platform) echo "platform" ;;
    split) echo "split format platform" ;;
    build) echo "build format platform" ;;
    avbinfo) echo "avbinfo format platform" ;;
    cli) echo "cli split build format platform" ;;
    *) echo "" ;;
  esac
}

against=0
while IFS= read -r file; do
  layer="${file#"$src"/}"
  layer="${layer%%/*}"
  ok=" $(allowed "$layer") "
  while IFS= read -r used; do
    if [[ "$ok" != *" $used "* ]]; then
      echo "layers: $file includes $used/, which $layer/ may not use (it may use:$ok)"
      against=$((against + 1))
    fi
  done < <(sed -n 's|^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([a-z_]*\)/.*|\1|p' "$file")
done < <(find "$src" -name '*.h' -o -name '*.cc' | sort)

if [ "$against" -gt 0 ]; then
  echo "layers: $against includes against the order of the layers"
  exit 1
fi
echo "layers: every include in $src follows the order of the layers"
