#!/usr/bin/env bash
# Times kwendar against compress (ncompress) and gzip -6 on one corpus, in the same run, and
# tar -I kwendar against tar -I gzip on a tree of files cut from that corpus.
# Usage: compressor/bench/bench.sh BUILD_DIR   (BENCH_RUNS rounds, 9 by default)
# The corpus is made from files every Debian system has: licence texts, the perl-base
# modules (source), system binaries and libraries, gzip-compressed changelogs, and
# generated long runs. Files are taken in sorted order, so the corpus is the same on every
# run on one system.
# Each round runs every command once, in turn, so that a change in the machine's load falls
# on all of them alike; a command's figure is the median of its CPU times (user + system),
# which other work on the machine disturbs far less than the elapsed time. For tar, whose
# compressor runs beside it, the CPU time is tar's and its compressor's together, and the
# figure is the best of the rounds.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
kwendar="$build/bin/kwendar"
runs=${BENCH_RUNS:-9}
work=$(mktemp -d /tmp/kwendar-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT

for tool in "$kwendar" compress gzip tar split; do
  command -v "$tool" > /dev/null || { echo "bench: $tool is missing" >&2; exit 1; }
done

# Appends the files (sorted, NUL-separated on stdin) to $2 up to $1 bytes.
take() {
  local limit=$1 out=$2 file
  while IFS= read -r -d '' file; do
    [ -f "$file" ] && [ -r "$file" ] || continue
    cat "$file" >> "$out"
    [ "$(stat -c %s "$out")" -ge "$limit" ] && break
  done
  cat > /dev/null  # the rest of the list, so that its writer ends normally
  truncate -s "$limit" "$out"
}
export LC_ALL=C
mb=$((1024 * 1024))
find /usr/share/common-licenses /usr/share/doc/dpkg /usr/share/doc/bash -type f ! -name '*.gz' \
  -print0 | sort -z | take $((2 * mb)) "$work/text"
find /usr/lib/x86_64-linux-gnu/perl-base /usr/share/perl5 -type f \( -name '*.pm' -o -name '*.pl' \) \
  -print0 2> /dev/null | sort -z | take $((5 * mb)) "$work/source"
printf '%s\0' /usr/bin/bash /usr/bin/ls /usr/bin/tar /usr/bin/dpkg /usr/bin/perl \
  /usr/lib/x86_64-linux-gnu/libc.so.6 | take $((5 * mb)) "$work/binary"
find /usr/share/doc -name 'changelog*.gz' -print0 | sort -z | take $((3 * mb)) "$work/compressed"
{
  head -c "$mb" /dev/zero
  awk -v n="$mb" 'BEGIN { s = "AB"; while (length(s) < n) s = s s; printf "%s", substr(s, 1, n) }'
  head -c "$mb" /dev/zero | tr '\0' ' '
} > "$work/runs"
cat "$work/text" "$work/source" "$work/binary" "$work/compressed" "$work/runs" > "$work/corpus"
size=$(stat -c %s "$work/corpus")
echo "corpus: $((size / mb)) MB ($(for p in text source binary compressed runs; do
  printf '%s %s MB, ' $p $(($(stat -c %s "$work/$p") / mb)); done | sed 's/, $//'))"

cd "$work"
# The tree tar packs: each part of the corpus cut into files of 64 KiB, one folder a part.
for part in text source binary compressed runs; do
  mkdir -p "tree/$part"
  split -b 65536 -d -a 3 "$part" "tree/$part/"
done
echo "tree: $(find tree -type f | wc -l) files in $(find tree -mindepth 1 -type d | wc -l) folders"

# Every command once, to check the round trips and warm the caches.
"$kwendar" corpus corpus.kw /e > /dev/null 2>&1
"$kwendar" corpus.kw corpus.kw.out /d > /dev/null 2>&1
compress -c corpus > corpus.Z
gzip -6 -c corpus > corpus.gz
cmp corpus corpus.kw.out || { echo "bench: kwendar round trip differs" >&2; exit 1; }
compress -dc corpus.Z | cmp - corpus
gzip -dc corpus.gz | cmp - corpus
tar -I "$kwendar" -cf tree.tar.kw tree
tar -I gzip -cf tree.tar.gz tree
# Restores archive $2 with compressor $1 and compares it with the tree.
restores() {
  rm -rf out && mkdir out && tar -I "$1" -xf "$2" -C out && diff -r tree out/tree > /dev/null ||
    { echo "bench: $2 does not restore the tree" >&2; exit 1; }
}
restores "$kwendar" tree.tar.kw
restores gzip tree.tar.gz

# The timed commands, in the order of the table below.
run() {
  case $1 in
    0) "$kwendar" corpus corpus.kw.new /e ;;
    1) "$kwendar" corpus.kw corpus.kw.out /d ;;
    2) compress -c corpus > corpus.Z.new ;;
    3) compress -dc corpus.Z > corpus.Z.out ;;
    4) gzip -6 -c corpus > corpus.gz.new ;;
    5) gzip -dc corpus.gz > corpus.gz.out ;;
    6) tar -I "$kwendar" -cf tree.tar.kw.new tree ;;
    7) tar -I "$kwendar" -xf tree.tar.kw -C out ;;
    8) tar -I gzip -cf tree.tar.gz.new tree ;;
    9) tar -I gzip -xf tree.tar.gz -C out ;;
  esac
}
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
# times: one line per run, "command user system" in seconds, from the shell's accounting of
# the command's process.
TIMEFORMAT='%3U %3S'
: > times
for ((round = 0; round < runs; round++)); do
  rm -f corpus.kw.new corpus.kw.out  # kwendar writes only new files
  for command in 0 1 2 3 4 5 6 7 8 9; do
    rm -rf out && mkdir out  # tar restores into an empty folder
    cpu=$({ time run $command > /dev/null 2>&1; } 2>&1)
    echo "$command $cpu" >> times
  done
done
echo "load average after:  $(cut -d' ' -f1-3 /proc/loadavg)"
cmp corpus.kw corpus.kw.new || { echo "bench: kwendar output differs between runs" >&2; exit 1; }
# From a pipe kwendar stamps the archive with the time of the run: the first six bytes differ.
cmp -i 6 tree.tar.kw tree.tar.kw.new ||
  { echo "bench: tar -I kwendar differs between runs" >&2; exit 1; }

# The median CPU time of each command; MB/s counts the uncompressed bytes.
medians=$(for command in 0 1 2 3 4 5; do
  awk -v c="$command" '$1 == c { print $2 + $3 }' times | sort -g |
    awk '{ t[NR] = $1 } END { print (NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2) }'
done)
echo "$medians" | awk -v size="$size" -v runs="$runs" \
  -v kw="$(stat -c %s corpus.kw)" -v z="$(stat -c %s corpus.Z)" -v gz="$(stat -c %s corpus.gz)" '
  { t[NR - 1] = $1; rate[NR - 1] = size / 1048576 / $1 }
  END {
    printf "CPU time (user + system), median of %d interleaved runs\n", runs
    printf "%-10s %14s %16s %8s\n", "program", "compress MB/s", "decompress MB/s", "ratio"
    printf "%-10s %14.1f %16.1f %8.3f\n", "kwendar", rate[0], rate[1], kw / size
    printf "%-10s %14.1f %16.1f %8.3f\n", "compress", rate[2], rate[3], z / size
    printf "%-10s %14.1f %16.1f %8.3f\n", "gzip -6", rate[4], rate[5], gz / size
    printf "kwendar / compress: compression %.2fx (target 2.0x), decompression %.2fx (target 3.5x)\n",
      t[2] / t[0], t[3] / t[1]
    printf "kwendar / gzip:     compression %.2fx against gzip -6, decompression %.2fx against gzip -d\n",
      t[4] / t[0], t[5] / t[1]
  }'
# What the targets leave for a coder of this format: the recycling of leaves alone, the steps
# every code takes in both directions to keep the leaves in their exact order, timed in memory
# over the corpus's codes by the coder benchmark (a build with -DBENCHMARKS=ON).
coder="$build/bin/kwendar_coder_benchmark"
if [ -x "$coder" ]; then
  recycling=$(KWENDAR_BENCH_CORPUS="$work/corpus" "$coder" --benchmark_filter='^recycleLeaves/3$' \
    --benchmark_format=csv 2> /dev/null | awk -F, '$1 == "\"recycleLeaves/3\"" { print $4 }')
  echo "$medians" | awk -v recycling="$recycling" '
    { t[NR - 1] = $1 * 1000 }
    END {
      printf "recycling leaves alone, in memory: %.1f ms; the targets allow %.1f ms to compress", recycling, t[2] / 2.0
      printf " and %.1f ms to restore the corpus (%.0f%% of it)\n", t[3] / 3.5, 100 * recycling / (t[3] / 3.5)
    }'
fi
# The best CPU time of each tar command.
best=$(for command in 6 7 8 9; do
  awk -v c="$command" '$1 == c { print $2 + $3 }' times | sort -g | head -n 1
done)
echo "$best" | awk -v runs="$runs" -v kw="$(stat -c %s tree.tar.kw)" -v gz="$(stat -c %s tree.tar.gz)" '
  { t[NR - 1] = $1 }
  END {
    printf "tar CPU time (tar and its compressor, user + system), best of %d interleaved runs\n", runs
    printf "%-16s %10s %10s %14s\n", "command", "create s", "extract s", "archive bytes"
    printf "%-16s %10.3f %10.3f %14d\n", "tar -I kwendar", t[0], t[1], kw
    printf "%-16s %10.3f %10.3f %14d\n", "tar -I gzip", t[2], t[3], gz
    printf "tar -I kwendar / tar -I gzip: create %.2fx, extract %.2fx, archive size %.3f\n",
      t[2] / t[0], t[3] / t[1], kw / gz
  }'
