#!/usr/bin/env bash
# Benchmark: river against the tools a user would reach for without it, on the same files and
# the same machine in one run. It times the split of a large head AVB against one dd per side
# file, the build against cat of the same side files, and easy mode on a small pair against the
# same work done by dd and cat; a split into 24,002 small side files against a small C program
# doing the same safe work, into an empty folder and over existing files, with the system calls
# per side file of both; then it measures river's peak resident memory on a 1 MiB and a 500 MiB
# input and on splits of 1,000 to 32,000 groups. Medians of RUNS runs (default 7) after one
# untimed run that warms the cache.
#
#   bash bench/run.sh            # prints the tables and writes them to build/bench/results.md
#   RUNS=5 bash bench/run.sh
#   bash bench/run.sh --samples HEAD_BASE BODY_BASE   # easy mode on these AVBs (paths without
#                                                     # the .avb extension) instead of the
#                                                     # generated small pair
#
# Scratch data goes to build/bench/work and is removed at the end, also after a failure.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
runs=${RUNS:-7}
samples_head=""
samples_body=""
if [ "${1:-}" = "--samples" ]; then
  samples_head=$(realpath "$2")
  samples_body=$(realpath "$3")
fi

bin=$root/build/bench/bin
work=$root/build/bench/work
results=$root/build/bench/results.md
here=$(dirname "$0")
source "$here/lib.sh"

mkdir -p "$root/build/bench"
free_kib=$(df -Pk "$root/build/bench" | awk 'NR == 2 { print $4 }')
if [ "$free_kib" -lt $((5 * 1024 * 1024)) ]; then
  echo "run.sh: needs 5 GiB free under build/, has $((free_kib / 1024)) MiB" >&2
  exit 1
fi

echo "Building river and the benchmark tools (Release) ..." >&2
cmake -S "$root" -B "$bin" -DCMAKE_BUILD_TYPE=Release -DRIVER_BUILD_TESTS=OFF >/dev/null
cmake --build "$bin" -j4 --target river river_bench_avb river_bench_measure river_bench_no_fsync \
  river_bench_peer >/dev/null
river=$bin/river
gen=$bin/bench/river_bench_avb
measure=$bin/bench/river_bench_measure
no_fsync=$bin/bench/libriver_bench_no_fsync.so
peer=$bin/bench/river_bench_peer

rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
echo y >"$work/yes"

MiB=$((1024 * 1024))
echo "Generating the AVBs ..." >&2
mkdir -p "$work/data" "$work/small" "$work/large"
# 30 head groups of a 4 MiB image and a 4 MiB mask (about 240 MiB), 10 body groups of 3 + 3 MiB.
"$gen" make "$work/data/HEAD.avb" head 30 $((4 * MiB)) $((4 * MiB)) $((64 * 1024))
"$gen" make "$work/data/BODY.avb" body 10 $((3 * MiB)) $((3 * MiB))
# About 1 MiB and 500 MiB, for the memory figures; the small pair also stands in for samples.
"$gen" make "$work/small/HEAD.avb" head 4 $((120 * 1024)) $((120 * 1024)) $((16 * 1024))
"$gen" make "$work/small/BODY.avb" body 3 $((40 * 1024)) $((40 * 1024))
"$gen" make "$work/large/HEAD.avb" head 25 $((10 * MiB)) $((10 * MiB)) $((64 * 1024))
cp "$work/small/BODY.avb" "$work/large/BODY.avb"

# ---- Split: river 0 against one dd per side file --------------------------------------------
mkdir -p "$work/split_river" "$work/split_dd"
ln "$work/data/HEAD.avb" "$work/split_river/HEAD.avb"
"$gen" manifest "$work/data/HEAD.avb" HEAD head >"$work/head.list"
dd_script "$work/data/HEAD.avb" "$work/split_dd" <"$work/head.list" >"$work/split_dd.sh"

split_river_prep() { clear_outputs "$work/split_river" HEAD.avb; }
split_river_run() { measure_one "$work/split_river.log" "$river" 0 "$work/split_river/HEAD"; }
split_peer_prep() { clear_outputs "$work/split_dd"; }
split_peer_run() { measure_one "$work/split_dd.log" bash "$work/split_dd.sh"; }
echo "Timing the split ($runs runs) ..." >&2
run_pairs split "$runs"
same_files "$work/split_river" "$work/split_dd" <"$work/head.list"

# ---- Build: river 2 against cat of the same side files ---------------------------------------
# The build reads the side files of both splits; its output name OUT needs OUT.hed and OUT.bmp.
ln "$work/data/BODY.avb" "$work/split_river/BODY.avb"
"$river" 1 "$work/split_river/BODY" >"$work/split_body.log"
"$gen" manifest "$work/data/BODY.avb" BODY body >"$work/body.list"
ln -f "$work/split_river/HEAD.hed" "$work/split_river/OUT.hed"
ln -f "$work/split_river/HEAD.bmp" "$work/split_river/OUT.bmp"
mapfile -t cat_files < <(build_order "$work/split_river" <"$work/head.list" 3<"$work/body.list")
cat_out=$work/split_river/cat.out

build_river_prep() { rm -f "$work/split_river/OUT.AVB"; }
build_river_run() { measure_one "$work/build_river.log" "$river" 2 "$work/split_river/OUT"; }
build_peer_prep() { rm -f "$cat_out"; }
build_peer_run() { measure_one "$cat_out" cat "${cat_files[@]}"; }
echo "Timing the build against cat ($runs runs) ..." >&2
run_pairs build "$runs"
check_build "$work/split_river/OUT.AVB" "$cat_out"
build_mib=$(size_mib "$work/split_river/OUT.AVB")

buildsync_river_prep() { build_river_prep; }
buildsync_river_run() { build_river_run; }
buildsync_peer_prep() { build_peer_prep; }
buildsync_peer_run() {
  measure_one "$work/cat_sync.log" sh -c 'out=$1; shift; cat "$@" >"$out" && sync "$out"' sh \
    "$cat_out" "${cat_files[@]}"
}
echo "Timing the build against cat + sync ($runs runs) ..." >&2
run_pairs buildsync "$runs"

nosync_river_prep() { build_river_prep; }
nosync_river_run() {
  measure_one "$work/build_nosync.log" env LD_PRELOAD="$no_fsync" "$river" 2 \
    "$work/split_river/OUT"
}
nosync_peer_prep() { build_peer_prep; }
nosync_peer_run() { build_peer_run; }
echo "Timing the build without its fsync against cat ($runs runs) ..." >&2
run_pairs nosync "$runs"
rm -f "$work/split_river/OUT.AVB" "$cat_out"

# ---- Easy mode: river 5 against dd and cat ---------------------------------------------------
if [ -n "$samples_head" ]; then
  easy_head=$samples_head.avb
  easy_body=$samples_body.avb
  easy_label="the AVBs $(basename "$samples_head") and $(basename "$samples_body")"
else
  easy_head=$work/small/HEAD.avb
  easy_body=$work/small/BODY.avb
  easy_label="a generated pair of $(size_kib "$easy_head") KiB and $(size_kib "$easy_body") KiB"
fi
mkdir -p "$work/easy_river" "$work/easy_peer"
"$gen" manifest "$easy_head" HEAD head >"$work/easy_head.list"
"$gen" manifest "$easy_body" BODY body >"$work/easy_body.list"
easy_script "$work/easy_peer" "$work/easy_head.list" "$work/easy_body.list" >"$work/easy_peer.sh"

easy_river_prep() { fresh_pair "$work/easy_river"; }
easy_river_run() {
  measure_one "$work/easy_river.log" "$river" 5 "$work/easy_river/HEAD" \
    "$work/easy_river/BODY" <"$work/yes"
}
easy_peer_prep() { fresh_pair "$work/easy_peer"; }
easy_peer_run() { measure_one "$work/easy_peer.log" bash "$work/easy_peer.sh"; }
echo "Timing easy mode ($runs runs) ..." >&2
run_pairs easy "$runs"
check_easy "$work/easy_river" "$work/easy_peer"

# ---- Small side files: river 0 against a C program doing the same safe work ------------------
# 8,000 groups of 64-byte bitmaps: 24,002 side files. Into a folder holding only the AVB, every
# name is new: the peer makes each file with O_TMPFILE and links it in. Into a folder where every
# side file exists: the peer writes each under a temporary name and renames it over the old one.
# Both write into the same folder, in turn, so that both meet the same place of the file system
# (new inodes are taken near their folder's, and the cost of finding one varies).
small_groups=${SMALL_GROUPS:-8000}
small=$work/small_files
mkdir -p "$small"
"$gen" make "$small/HEAD.avb" head "$small_groups" 64 64 64
"$gen" manifest "$small/HEAD.avb" HEAD head >"$work/small.list"
small_files=$(wc -l <"$work/small.list")

small_river() { measure_one "$work/small_river.log" "$river" 0 "$small/HEAD"; }
small_peer() {
  measure_one "$work/small_peer.log" sh -c '"$1" "$2" "$3" "$4" <"$5"' sh "$peer" "$1" \
    "$small/HEAD.avb" "$small" "$work/small.list"
}
smallnew_river_prep() { clear_but "$small" HEAD.avb; }
smallnew_river_run() { small_river; }
smallnew_peer_prep() { clear_but "$small" HEAD.avb; }
smallnew_peer_run() { small_peer anon; }
echo "Timing the split of $small_groups groups into an empty folder ($runs runs) ..." >&2
run_pairs smallnew "$runs"
# Every side file there from now on; each run replaces them all.
smallold_river_prep() { :; }
smallold_river_run() { small_river; }
smallold_peer_prep() { :; }
smallold_peer_run() { small_peer rename; }
echo "Timing the split of $small_groups groups over existing side files ($runs runs) ..." >&2
run_pairs smallold "$runs"
# The same bytes from both: the peer's files, then river's over them, against a copy.
cp -pr "$small" "$work/small_copy"
"$river" 0 "$small/HEAD" >/dev/null
same_files "$small" "$work/small_copy" <"$work/small.list"
rm -rf "$work/small_copy"

# System calls per side file, counted by strace: the calls of a split of 8,000 groups less those
# of one of 1,000, over the side files between them, so that what a run does once drops out.
: >"$work/calls.rows"
if strace -o /dev/null true 2>/dev/null; then
  mkdir -p "$work/calls"
  "$gen" make "$work/calls/ONE.avb" head 1000 64 64 64
  "$gen" manifest "$work/calls/ONE.avb" ONE head >"$work/calls_one.list"
  calls_of() {
    strace -f -qq -c -o "$work/calls.txt" "$@" >/dev/null
    awk '$NF == "total" { print $4 }' "$work/calls.txt"
  }
  river_calls() { calls_of "$river" 0 "$1"; }
  peer_calls() { calls_of sh -c '"$1" "$2" "$3" "$4" <"$5"' sh "$peer" "$@"; }
  per_file() { awk -v a="$1" -v b="$2" -v f="$3" 'BEGIN { printf "%.1f", (b - a) / f }'; }
  between=$((small_files - $(wc -l <"$work/calls_one.list")))
  for state in new old; do
    how=anon
    if [ "$state" = old ]; then how=rename; fi
    if [ "$state" = new ]; then clear_but "$small" HEAD.avb && clear_but "$work/calls" ONE.avb; fi
    r1=$(river_calls "$work/calls/ONE")
    r8=$(river_calls "$small/HEAD")
    if [ "$state" = new ]; then clear_but "$small" HEAD.avb && clear_but "$work/calls" ONE.avb; fi
    p1=$(peer_calls "$how" "$work/calls/ONE.avb" "$work/calls" "$work/calls_one.list")
    p8=$(peer_calls "$how" "$small/HEAD.avb" "$small" "$work/small.list")
    echo "$state $(per_file "$r1" "$r8" "$between") $(per_file "$p1" "$p8" "$between")" \
      >>"$work/calls.rows"
  done
fi
rm -rf "$small" "$work/calls"

# ---- Many groups: a split into thousands of new side files ----------------------------------
# Every side file of such a split is new, so each name is looked up in the directory without
# regard to case before it is created; the time must grow with the number of files, not with
# its square, and the peak memory not at all. river alone: the peer, one dd per file, would
# time process starts.
many_groups=${MANY_GROUPS:-1000 8000 32000}
: >"$work/many.rows"
for groups in $many_groups; do
  dir=$work/many_$groups
  mkdir -p "$dir"
  "$gen" make "$dir/HEAD.avb" head "$groups" 64 64 64
  many_prep() { clear_but "$dir" HEAD.avb; }
  : >"$work/many_$groups.times"
  peak=0
  echo "Timing the split of $groups groups ($runs runs) ..." >&2
  for ((round = 0; round <= runs; round++)); do
    many_prep
    sync
    t=$(measure_one "$work/many_$groups.log" "$river" 0 "$dir/HEAD")
    if ((round > 0)); then echo "${t%% *}" >>"$work/many_$groups.times"; fi
    if ((${t##* } > peak)); then peak=${t##* }; fi
  done
  # 3 files per group, the header file and the icon; the last mask holds the last 64 bytes.
  files=$(find "$dir" -mindepth 1 ! -name HEAD.avb | wc -l)
  last=$(printf 'HDMSKB%02d.BMP' $((groups - 1)))
  if [ "$files" -ne $((3 * groups + 2)) ] || ! cmp -s "$dir/$last" <(tail -c 64 "$dir/HEAD.avb"); then
    echo "run.sh: the split of $groups groups left $files side files or a wrong $last" >&2
    exit 1
  fi
  echo "$groups $files $(median <"$work/many_$groups.times") $peak" >>"$work/many.rows"
  rm -rf "$dir"
done

# ---- Peak resident memory --------------------------------------------------------------------
echo "Measuring peak resident memory ..." >&2
for size in small large; do
  dir=$work/$size
  split_prep() { clear_outputs "$dir" HEAD.avb BODY.avb; }
  peak_of split_prep "$dir/split.log" "$river" 0 "$dir/HEAD" >"$work/rss_split_$size"
  "$river" 1 "$dir/BODY" >/dev/null
  ln -f "$dir/HEAD.hed" "$dir/OUT.hed"
  ln -f "$dir/HEAD.bmp" "$dir/OUT.bmp"
  build_prep() { rm -f "$dir/OUT.AVB"; }
  peak_of build_prep "$dir/build.log" "$river" 2 "$dir/OUT" >"$work/rss_build_$size"
  clear_outputs "$dir" HEAD.avb BODY.avb
done

report >"$results"
cat "$results"
echo "Written to build/bench/results.md" >&2
