#!/usr/bin/env bash
# Times tarvin-batch against a loop of mdir over the same 1,000 diskette images of 1.44 MB, in
# the same run, and measures its peak memory for 100 and for 1,000 images.
# Usage: label-printer/bench/bench.sh BUILD_DIR   (BENCH_RUNS rounds, 3 by default)
# The images are a mix of what a box of diskettes holds: sparse disks with a few files, half
# full ones in folders, full ones of a dozen large files, and full ones of 150 small files in
# folders (more names than a label holds), each copy with a volume label of its own.
# tarvin-batch labels them all onto a sheet PDF of Avery 5161 and writes the catalogue with
# every image's SHA-256; the loop runs `mdir -/ -a -i IMAGE ::` once for each image. Each round
# runs both, in turn; a figure is the median of the rounds' elapsed times.
# BATCH_SHEET_PNG=FILE keeps the sheet PDF's first page as a PNG image, and
# BATCH_CATALOGUE_HEAD=FILE the catalogue's first five lines.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
batch="$build/bin/tarvin-batch"
runs=${BENCH_RUNS:-3}
count=1000
work=$(mktemp -d /tmp/tarvin-batch-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT

for tool in "$batch" mkfs.fat mcopy mmd mlabel mdir pdftoppm /usr/bin/time; do
  command -v "$tool" > /dev/null || { echo "bench: $tool is missing" >&2; exit 1; }
done
export LC_ALL=C MTOOLS_SKIP_CHECK=1
cd "$work"

# A file of $2 bytes at $1, of text that differs from file to file.
fill() { head -c "$2" < <(yes "$1") > "$1"; }

# template NAME: a 1.44 MB image made from the folder files/NAME.
template() {
  mkfs.fat -C -n "${1^^}" "$1.img" 1440 > /dev/null
  (cd "files/$1" && find . -mindepth 1 -type d | sort | sed 's|^\./||' | while read -r d; do
    mmd -i "../../$1.img" "::$d"
  done && find . -type f | sort | sed 's|^\./||' | while read -r f; do
    mcopy -i "../../$1.img" "$f" "::$f"
  done)
}
mkdir -p files/sparse files/half/DOCS files/half/SRC files/full files/many/A files/many/B files/many/C
(cd files/sparse && fill README.TXT 1200 && fill CONFIG.SYS 300 && fill NOTES.DOC 9000)
(cd files/half && for i in $(seq 1 12); do fill "DOCS/LETTER$i.TXT" $((i * 9000)); done &&
  for i in $(seq 1 13); do fill "SRC/PROG$i.C" $((i * 7000)); done)
(cd files/full && for i in $(seq 1 12); do fill "PART$i.ZIP" 118000; done)
(cd files/many && for d in A B C; do for i in $(seq 1 50); do fill "$d/F$i.DAT" 9000; done; done)
for t in sparse half full many; do template "$t"; done

# The mix, in the images' name order: 4 sparse, 2 half full, 2 full, 2 with many names in 10.
mix=(sparse sparse half full sparse many sparse half full many)
mkdir images images100
for ((i = 0; i < count; i++)); do
  name=$(printf 'disk%04d.img' "$i")
  cp "${mix[i % 10]}.img" "images/$name"
  mlabel -i "images/$name" "::$(printf 'DISK %04d' "$i")"
  ((i < 100)) && ln -s "../images/$name" "images100/$name"
done
echo "images: $count of 1.44 MB ($(du -sm images | cut -f1) MB): 40% sparse, 20% half full," \
  "20% full, 20% full with 150 names"

now() { date +%s.%N; }
seconds() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", b - a }'; }
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
batch_times=()
mdir_times=()
label_times=()
for ((round = 0; round < runs; round++)); do
  rm -f sheet.pdf catalogue.csv labels.pdf
  start=$(now)
  "$batch" --sheet 'Avery 5161' -o sheet.pdf --catalogue catalogue.csv images
  batch_times+=("$(seconds "$start" "$(now)")")
  start=$(now)
  for image in images/*.img; do mdir -/ -a -i "$image" :: > /dev/null; done
  mdir_times+=("$(seconds "$start" "$(now)")")
  # The labels alone: no catalogue, so no image is read whole for its digest.
  start=$(now)
  "$batch" --sheet 'Avery 5161' -o labels.pdf images
  label_times+=("$(seconds "$start" "$(now)")")
done
batch_time=$(median "${batch_times[@]}")
mdir_time=$(median "${mdir_times[@]}")
label_time=$(median "${label_times[@]}")
echo "tarvin-batch, sheet PDF and catalogue: $batch_time s (rounds: ${batch_times[*]})"
echo "mdir -/ -a loop:                       $mdir_time s (rounds: ${mdir_times[*]})"
echo "tarvin-batch, sheet PDF alone:         $label_time s (rounds: ${label_times[*]})"
awk -v b="$batch_time" -v m="$mdir_time" -v l="$label_time" 'BEGIN {
  printf "tarvin-batch is %.1fx as fast as the mdir loop (target: at least 4x); %.1fx without the catalogue\n", m / b, m / l
}'

peak() { /usr/bin/time -f %M "$batch" --sheet 'Avery 5161' -o "peak.pdf" --catalogue peak.csv "$1" \
  2>&1 > /dev/null | tail -1; }
peak100=$(peak images100)
peak1000=$(peak images)
echo "peak memory (maximum resident set): 100 images $((peak100 / 1024)) MB," \
  "1,000 images $((peak1000 / 1024)) MB"

if [ -n "${BATCH_SHEET_PNG:-}" ]; then
  pdftoppm -png -r 100 -f 1 -l 1 -singlefile sheet.pdf sheet-page
  cp sheet-page.png "$BATCH_SHEET_PNG"
fi
if [ -n "${BATCH_CATALOGUE_HEAD:-}" ]; then head -n 5 catalogue.csv > "$BATCH_CATALOGUE_HEAD"; fi
