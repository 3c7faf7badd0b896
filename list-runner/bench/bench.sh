#!/usr/bin/env bash
# Times tovrik against the usual tools doing the same work, in the same run:
#  (a) write mode (@T) on an LF list of 1,000,000 file names with blanks, each quoted for the
#      shell, against awk writing the same text;
#  (b) run mode on an LF list of 2,000 words, quoted, against `xargs -n1 sh -c 'true'`;
#  (c) --jobs 2 on the same list with `echo WORD` against `xargs -P 2 -n1 sh -c 'echo "$0"'` and
#      against tovrik's serial run of the same list.
# Each side runs several times, alternating; the best time of each side is compared.
# Usage: list-runner/bench/bench.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
tovrik="$build/bin/tovrik"
[[ -x $tovrik ]] || { echo "no $tovrik: build first" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/tovrik-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

# Wall time of one run of "$@", in seconds, to stdout.
time_once() {
  local start=$EPOCHREALTIME
  "$@"
  local end=$EPOCHREALTIME
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.4f\n", e - s }'
}

min() { sort -g | head -1; }

# (a) ------------------------------------------------------------------------
awk 'BEGIN { for (i = 1; i <= 1000000; i++) printf "My file %07d.txt\n", i }' > big.lst

run_tovrik_write() { rm -f out.bat; "$tovrik" @Ibig.lst @Oout.bat @T rm -- @L; }
run_awk_write() { awk '{ print " rm -- \047" $0 "\047" }' big.lst > out.awk; }

run_tovrik_write
run_awk_write
cmp -s out.bat out.awk || { echo "(a) outputs differ" >&2; exit 1; }

ta=() aa=()
for _ in 1 2 3 4 5; do
  ta+=("$(time_once run_tovrik_write)")
  aa+=("$(time_once run_awk_write)")
done
t_write=$(printf '%s\n' "${ta[@]}" | min)
a_write=$(printf '%s\n' "${aa[@]}" | min)

# (b) ------------------------------------------------------------------------
awk 'BEGIN { for (i = 1; i <= 2000; i++) print "word" i }' > words.txt

run_tovrik_run() { COMSPEC=/bin/sh "$tovrik" @Iwords.txt true @L; }
run_xargs_run() { xargs -n1 sh -c 'true' < words.txt; }

tb=() xb=()
for _ in 1 2 3; do
  tb+=("$(time_once run_tovrik_run)")
  xb+=("$(time_once run_xargs_run)")
done
t_run=$(printf '%s\n' "${tb[@]}" | min)
x_run=$(printf '%s\n' "${xb[@]}" | min)

# (c) ------------------------------------------------------------------------
run_tovrik_jobs() { COMSPEC=/bin/sh "$tovrik" --jobs 2 @Iwords.txt echo @L > out.jobs; }
run_tovrik_serial() { COMSPEC=/bin/sh "$tovrik" @Iwords.txt echo @L > out.serial; }
run_xargs_jobs() { xargs -P 2 -n1 sh -c 'echo "$0"' < words.txt > out.xargs; }

# The kept outputs come in list order; xargs writes the same lines in the order they end.
run_tovrik_jobs
run_tovrik_serial
run_xargs_jobs
cmp -s out.jobs words.txt || { echo "(c) tovrik --jobs 2 output is not the list in order" >&2; exit 1; }
cmp -s out.serial words.txt || { echo "(c) serial output differs" >&2; exit 1; }
cmp -s <(sort out.xargs) <(sort words.txt) || { echo "(c) xargs output differs" >&2; exit 1; }

tc=() sc=() xc=()
for _ in 1 2 3 4 5; do
  tc+=("$(time_once run_tovrik_jobs)")
  xc+=("$(time_once run_xargs_jobs)")
  sc+=("$(time_once run_tovrik_serial)")
done
t_jobs=$(printf '%s\n' "${tc[@]}" | min)
x_jobs=$(printf '%s\n' "${xc[@]}" | min)
s_jobs=$(printf '%s\n' "${sc[@]}" | min)

awk -v t="$t_write" -v a="$a_write" -v tr="$t_run" -v xr="$x_run" -v tj="$t_jobs" -v xj="$x_jobs" -v sj="$s_jobs" -v awkname="$(readlink -f "$(command -v awk)")" 'BEGIN {
  printf "(a) write mode, 1,000,000 quoted names: tovrik %.3f s, awk (%s) %.3f s, ratio tovrik/awk %.2f (target <= 0.50)\n", t, awkname, a, t / a
  printf "(b) run mode, 2,000 x true, quoted:     tovrik %.3f s, xargs -n1 sh -c %.3f s, ratio tovrik/xargs %.2f (target <= 1.00)\n", tr, xr, tr / xr
  printf "(c) --jobs 2, 2,000 x echo, quoted:      tovrik --jobs 2 %.3f s, xargs -P 2 %.3f s, ratio tovrik/xargs %.2f (target <= 1.00); serial tovrik %.3f s, ratio jobs/serial %.2f\n", tj, xj, tj / xj, sj, tj / sj
}'
