# Helpers of bench/run.sh: timing pairs of runs, writing the peer scripts of dd and cat, checking
# that both sides produced the same bytes, and printing the tables. Sourced, never run alone; it
# uses the variables of run.sh: root, work, measure, runs, cat_files, easy_head, easy_body,
# easy_label, build_mib, small_groups and small_files; report also reads $work/many.rows
# ("groups files seconds peak-KiB" a line) and $work/calls.rows ("new|old river peer").

# Runs one command under the timer; prints "seconds peak-KiB". A failing command ends the
# benchmark with its log.
measure_one() {
  local log=$1
  shift
  local out
  if ! out=$("$measure" "$log" "$@"); then
    echo "run.sh: failed: $* (log $log):" >&2
    head -c 2000 "$log" >&2 || true
    exit 1
  fi
  echo "$out"
}

# Removes every file of a directory except the names given.
clear_outputs() {
  local dir=$1 keep name
  shift
  for name in "$dir"/* "$dir"/.[!.]*; do
    [ -e "$name" ] || continue
    for keep in "$@"; do
      [ "$(basename "$name")" = "$keep" ] && continue 2
    done
    rm -f "$name"
  done
}

# Removes everything in a directory but the one name given, without a process per file.
clear_but() { find "$1" -mindepth 1 ! -name "$2" -delete; }

# Runs ${name}_river and ${name}_peer, each after its _prep and a sync, once untimed and then
# `count` times, the order swapped every round. Appends "river peer" seconds per round to
# $work/$name.times.
run_pairs() {
  local name=$1 count=$2 round side t river_t peer_t order
  : >"$work/$name.times"
  for ((round = 0; round <= count; round++)); do
    if ((round % 2 == 0)); then order="river peer"; else order="peer river"; fi
    for side in $order; do
      "${name}_${side}_prep"
      sync
      t=$("${name}_${side}_run")
      t=${t%% *}
      if [ "$side" = river ]; then river_t=$t; else peer_t=$t; fi
    done
    if ((round > 0)); then echo "$river_t $peer_t" >>"$work/$name.times"; fi
  done
}

# The highest peak resident memory of three runs, each after `prep`.
peak_of() {
  local prep=$1 log=$2 i out best=0
  shift 2
  for i in 1 2 3; do
    "$prep"
    out=$(measure_one "$log" "$@")
    out=${out##* }
    if ((out > best)); then best=$out; fi
  done
  echo "$best"
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Median river time, median peer time and median of the per-round ratios of a timed pair.
summary() {
  local times=$work/$1.times
  printf '%.3f %.3f %.2f\n' "$(cut -d' ' -f1 "$times" | median)" \
    "$(cut -d' ' -f2 "$times" | median)" "$(awk '{ print $1 / $2 }' "$times" | median)"
}

# One dd per line "name offset length" of standard input, cutting `source` into `dir`.
dd_script() {
  local source=$1 dir=$2 name offset length
  echo "set -e"
  while read -r name offset length; do
    printf 'dd if=%q of=%q iflag=skip_bytes,count_bytes skip=%s count=%s bs=128K status=none\n' \
      "$source" "$dir/$name" "$offset" "$length"
  done
}

# The side files in the order the build appends them, header files first in place of the new
# information block: from the head list on standard input and the body list on descriptor 3.
# With "easy", mask A files are left out, as easy mode does.
build_order() {
  local dir=$1 mode=${2:-} name rest
  local head=() body=()
  while read -r name rest; do head+=("$name"); done
  while read -r name rest <&3; do body+=("$name"); done
  echo "$dir/${head[0]}"
  echo "$dir/${body[0]}"
  for name in "${head[@]:1}" "${body[@]:1}"; do
    if [ "$mode" = easy ] && [[ $name == HDMSKA* ]]; then continue; fi
    echo "$dir/$name"
  done
}

# The dd-and-cat script of easy mode in `dir`: cut both AVBs, join the files as the build does,
# put the result in place of the head AVB and delete the side files.
easy_script() {
  local dir=$1 head_list=$2 body_list=$3 name rest
  dd_script "$dir/HEAD.avb" "$dir" <"$head_list"
  dd_script "$dir/BODY.avb" "$dir" <"$body_list" | tail -n +2
  printf 'cat'
  build_order "$dir" easy <"$head_list" 3<"$body_list" | while read -r name; do
    printf ' %q' "$name"
  done
  printf ' >%q\n' "$dir/.new.avb"
  printf 'mv %q %q\n' "$dir/.new.avb" "$dir/HEAD.avb"
  printf 'rm -f'
  cat "$head_list" "$body_list" | while read -r name rest; do printf ' %q' "$dir/$name"; done
  echo
}

fresh_pair() {
  rm -f "$1"/* "$1"/.new.avb
  cp "$easy_head" "$1/HEAD.avb"
  cp "$easy_body" "$1/BODY.avb"
}

size_of() { stat -c %s "$1"; }
size_kib() { echo $(($(size_of "$1") / 1024)); }
size_mib() { awk -v b="$(size_of "$1")" 'BEGIN { printf "%.0f", b / 1048576 }'; }

# The files of both split directories named in the list on standard input are the same.
same_files() {
  local name rest
  while read -r name rest; do
    cmp -s "$1/$name" "$2/$name" || { echo "run.sh: $name differs between river and dd" >&2; exit 1; }
  done
}

# A built AVB ends with the same image data as the joined side files, which begin with the two
# header files instead of the new information block.
same_image_data() {
  local built=$1 joined=$2 headers=$3
  local data=$(($(size_of "$joined") - headers))
  if [ "$(size_of "$built")" -le "$data" ] ||
    ! cmp -s <(tail -c "$data" "$built") <(tail -c "$data" "$joined"); then
    echo "run.sh: $built does not hold the image data of $joined" >&2
    exit 1
  fi
}

check_build() {
  same_image_data "$1" "$2" $(($(size_of "${cat_files[0]}") + $(size_of "${cat_files[1]}")))
}

# After easy mode both directories hold only the new head AVB and the body AVB.
check_easy() {
  local listing dir
  for dir in "$1" "$2"; do
    listing=$(ls -A "$dir" | tr '\n' ' ')
    if [ "$listing" != "BODY.avb HEAD.avb " ]; then
      echo "run.sh: easy mode left $listing in $dir" >&2
      exit 1
    fi
  done
  local heds
  heds=$(($(head -n1 "$work/easy_head.list" | cut -d' ' -f3) + $(head -n1 "$work/easy_body.list" | cut -d' ' -f3)))
  same_image_data "$1/HEAD.avb" "$2/HEAD.avb" "$heds"
}

row() {
  local label=$1 peer=$2 name=$3 target=$4 r p q
  read -r r p q < <(summary "$name")
  echo "| $label | $r | $peer | $p | $q | $target |"
}

report() {
  local files groups_split
  groups_split=$(wc -l <"$work/head.list")
  files=${#cat_files[@]}
  echo "river $(git -C "$root" describe --always --dirty 2>/dev/null || echo '?'), $(date -u '+%Y-%m-%d %H:%M UTC'),"
  echo "$(nproc) CPUs, Linux $(uname -r), $(df -PT "$root/build/bench" | awk 'NR == 2 { print $2 }') file system, $(dd --version | head -n1)."
  echo "Median of $runs runs after one untimed run; the last column is the median of the per-run ratios."
  echo
  echo "| Work | river (s) | Peer | Peer (s) | river / peer | Target |"
  echo "|---|---:|---|---:|---:|---|"
  row "Split a $(size_mib "$work/data/HEAD.avb") MiB head AVB into $groups_split side files (mode 0)" \
    "one dd per side file (bs=128K)" split "at most 1.0"
  row "Build a $build_mib MiB AVB from $files side files (mode 2)" \
    "cat of the same files" build "at most 1.0"
  row "The same build" "cat, then sync of its output" buildsync "-"
  row "The same build, its fsync skipped (diagnostic)" "cat of the same files" nosync "-"
  row "Easy mode (mode 5) on $easy_label" "dd, cat, mv and rm script" easy "-"
  row "Split of $small_groups groups into $small_files side files of 64 bytes, a folder holding only the AVB" \
    "C program: O_TMPFILE and linkat per file" smallnew "at most 1.2"
  row "The same split, every side file already there" \
    "C program: temporary name and rename per file" smallold "at most 1.2"
  echo
  if [ -s "$work/calls.rows" ]; then
    echo "System calls per side file (strace -f -c; a split of $small_groups groups less one of 1,000):"
    echo
    echo "| Side files | river | C program | Target |"
    echo "|---|---:|---:|---|"
    local state r p
    while read -r state r p; do
      if [ "$state" = new ]; then
        echo "| new names | $r | $p (O_TMPFILE, linkat) | at most 8 |"
      else
        echo "| every name there | $r | $p (temporary name, rename) | - |"
      fi
    done <"$work/calls.rows"
    echo
  fi
  local ss sl bs bl
  ss=$(cat "$work/rss_split_small") sl=$(cat "$work/rss_split_large")
  bs=$(cat "$work/rss_build_small") bl=$(cat "$work/rss_build_large")
  echo "Peak resident memory of river (KiB; target: under 4096, and within 512 between the inputs):"
  echo
  echo "| Input | Split (mode 0) | Build (mode 2) |"
  echo "|---|---:|---:|"
  echo "| $(size_mib "$work/small/HEAD.avb") MiB head AVB ($(size_kib "$work/small/HEAD.avb") KiB) | $ss | $bs |"
  echo "| $(size_mib "$work/large/HEAD.avb") MiB head AVB | $sl | $bl |"
  echo "| Difference | $((sl - ss)) | $((bl - bs)) |"
  echo
  echo "Splits into many new side files (mode 0, bitmaps of 64 bytes, an empty directory beside the"
  echo "AVB; median of $runs runs; peak resident memory the highest of them, target at most 4096 KiB):"
  echo
  echo "| Groups | Side files | river (s) | ms per 1,000 side files | peak resident memory (KiB) |"
  echo "|---:|---:|---:|---:|---:|"
  local groups files t peak
  while read -r groups files t peak; do
    printf '| %s | %s | %.3f | %.0f | %s |\n' "$groups" "$files" "$t" "$(awk -v t="$t" -v f="$files" 'BEGIN { print t * 1e6 / f }')" "$peak"
  done <"$work/many.rows"
}
