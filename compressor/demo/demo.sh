#!/usr/bin/env bash
# Compresses and restores the bundled sample with statistics, then compares the two.
# Usage: compressor/demo/demo.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
program="$build/bin/kwendar"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
exec 2>&1  # kwendar's messages and the demo's lines in the order they happen

kwendar() { "$program" "$@"; }
show() {
  echo "\$ $*"
  "$@"
}

cd "$work"
cp "$here/sample.txt" sample.txt
touch -d '1986-03-14 10:30:20' sample.txt
echo "In a fresh directory: the sample, $(wc -c < sample.txt) bytes, last written 1986-03-14 10:30."
show kwendar sample.txt sample.kwz /s
show kwendar sample.kwz restored.txt /s
show cmp sample.txt restored.txt
echo "The restored file is identical to the sample."
show ls -l --time-style='+%Y-%m-%d %H:%M' sample.txt sample.kwz restored.txt
echo "The compressed and the restored file carry the sample's date."

echo
echo "An existing output is replaced only with /r:"
show kwendar sample.txt sample.kwz || echo "(exit status $?)"
show kwendar -rs sample.txt "$work/sample.kwz"

echo
echo "Filtering standard input to standard output (POSIX form of the flags):"
echo "\$ kwendar -f < sample.txt | kwendar -f > piped.txt"
kwendar -f < sample.txt | kwendar -f > piped.txt
show cmp sample.txt piped.txt

echo
echo "As tar runs it (no words to compress, -d to restore): a silent filter."
echo "\$ tar -I kwendar -cf sample.tar.kwz sample.txt && tar -I kwendar -xOf sample.tar.kwz > tarred.txt"
tar -I "$program" -cf sample.tar.kwz sample.txt && tar -I "$program" -xOf sample.tar.kwz > tarred.txt
show cmp sample.txt tarred.txt
echo "Every copy equals the sample."
