#!/usr/bin/env bash
# Counts how often two easy-mode runs started together in one folder, on two heads and one body,
# leave something other than running them one after the other leaves: the AVBs, the files left
# and each run's output (a line saying that it waited is allowed once). Not a timing.
#   bash bench/parallel_runs.sh [RIVER] [PAIRS]     # defaults: build/ci/river, 150 pairs
set -u
cd "$(dirname "$0")/.."
river=$(realpath "${1:-build/ci/river}")
pairs=${2:-150}
samples=$PWD/examples
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Two different heads: the sample head, and the sample body taken for a head (its icon empty).
setup() {
  mkdir -p "$1"
  cp "$samples/head.avb" "$1/first.avb"
  cp "$samples/body.avb" "$1/second.avb"
  cp "$samples/body.avb" "$1/body.avb"
}
listing() { (cd "$1" && for f in *; do md5sum "$f"; done); }

setup "$work/alone"
(cd "$work/alone" && echo y | "$river" 5 first body >../alone.1 && echo y | "$river" 5 second body >../alone.2)
listing "$work/alone" >"$work/alone.files"

files=0 outputs=0 either=0 waited=0
for i in $(seq 1 "$pairs"); do
  d=$work/pair
  rm -rf "$d"
  setup "$d"
  (cd "$d" && echo y | "$river" 5 first body >../out.1) &
  (cd "$d" && echo y | "$river" 5 second body >../out.2) &
  wait
  f=0 o=0
  listing "$d" | cmp -s - "$work/alone.files" || f=1
  for k in 1 2; do
    grep -v '^Waiting for another river run in ' "$work/out.$k" | cmp -s - "$work/alone.$k" || o=1
    waited=$((waited + $(grep -c '^Waiting for another river run in ' "$work/out.$k")))
  done
  files=$((files + f)) outputs=$((outputs + o))
  [ $((f + o)) -gt 0 ] && either=$((either + 1))
done
echo "$pairs pairs: $files left other files, $outputs printed other lines, $either differed in any way;" \
  "$waited runs waited for the other"
