#!/usr/bin/env bash
# Times kwendar against compress (ncompress) and gzip -6 on one corpus, in the same run.
# Usage: compressor/bench/bench.sh BUILD_DIR
# The corpus is made from files every Debian system has: licence texts, the perl-base
# modules (source), system binaries and libraries, gzip-compressed changelogs, and
# generated long runs. Files are taken in sorted order, so the corpus is the same on every
# run on one system.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
kwendar="$build/bin/kwendar"
runs=${BENCH_RUNS:-7}
work=$(mktemp -d /tmp/kwendar-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT

for tool in "$kwendar" compress gzip hyperfine; do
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
# Every command once, to check the round trips and warm the caches.
"$kwendar" corpus corpus.kw /e > /dev/null 2>&1
"$kwendar" corpus.kw corpus.kw.out /d > /dev/null 2>&1
compress -c corpus > corpus.Z
gzip -6 -c corpus > corpus.gz
cmp corpus corpus.kw.out || { echo "bench: kwendar round trip differs" >&2; exit 1; }
compress -dc corpus.Z | cmp - corpus
gzip -dc corpus.gz | cmp - corpus

hyperfine --style none --runs "$runs" --warmup 1 --export-csv times.csv \
  --prepare 'rm -f corpus.kw.new' -n 'kwendar /e' "$kwendar corpus corpus.kw.new /e" \
  --prepare 'rm -f corpus.kw.out' -n 'kwendar /d' "$kwendar corpus.kw corpus.kw.out /d" \
  --prepare 'true' -n 'compress' 'compress -c corpus > corpus.Z.new' \
  --prepare 'true' -n 'compress -d' 'compress -dc corpus.Z > corpus.Z.out' \
  --prepare 'true' -n 'gzip -6' 'gzip -6 -c corpus > corpus.gz.new' \
  --prepare 'true' -n 'gzip -d' 'gzip -dc corpus.gz > corpus.gz.out' > /dev/null 2>&1
cmp corpus.kw corpus.kw.new || { echo "bench: kwendar output differs between runs" >&2; exit 1; }

# times.csv: command,mean,stddev,median,user,system,min,max. The median of the runs stands
# for each command; MB/s counts the uncompressed bytes.
awk -F, -v size="$size" \
  -v kw="$(stat -c %s corpus.kw)" -v z="$(stat -c %s corpus.Z)" -v gz="$(stat -c %s corpus.gz)" '
  NR > 1 { rate[$1] = size / 1048576 / $4 }
  END {
    printf "%-12s %12s %14s %10s\n", "program", "compress MB/s", "decompress MB/s", "ratio"
    printf "%-12s %12.1f %14.1f %10.3f\n", "kwendar", rate["kwendar /e"], rate["kwendar /d"], kw / size
    printf "%-12s %12.1f %14.1f %10.3f\n", "compress", rate["compress"], rate["compress -d"], z / size
    printf "%-12s %12.1f %14.1f %10.3f\n", "gzip -6", rate["gzip -6"], rate["gzip -d"], gz / size
    printf "kwendar / compress: compression %.2fx (target 2.5x), decompression %.2fx (target 1.5x)\n",
      rate["kwendar /e"] / rate["compress"], rate["kwendar /d"] / rate["compress -d"]
    printf "kwendar / gzip -6:  compression %.2fx, decompression %.2fx\n",
      rate["kwendar /e"] / rate["gzip -6"], rate["kwendar /d"] / rate["gzip -d"]
  }' times.csv
