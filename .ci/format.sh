#!/usr/bin/env bash
# Formatting check: every C++ file that git tracks must be exactly as clang-format writes it with
# the repository's .clang-format; each difference is printed and fails the stage. Installs
# clang-format when it is missing. To mend: clang-format -i FILE...
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v clang-format >/dev/null; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends clang-format </dev/null
fi

git ls-files -z -- '*.cc' '*.h' | xargs -0 clang-format --dry-run --Werror
echo "clang-format: $(git ls-files -- '*.cc' '*.h' | wc -l) files as formatted"
