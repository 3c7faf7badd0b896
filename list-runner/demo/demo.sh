#!/usr/bin/env bash
# Shows tovrik on the bundled list demo/files.lst: running a command per line, writing a batch
# file with @T, running that file's lines, lists from pipes (CR LF and LF). Usage: demo.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
tovrik="$build/bin/tovrik"
work=$(mktemp -d "${TMPDIR:-/tmp}/tovrik-demo-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
unset COMSPEC
cp "$here/files.lst" .
touch report.txt "My Notes.txt" plan.txt

show() {
  printf '\n$ %s\n' "$*"
  "$@"
}

echo "The list (lines end in CR LF; fields are split at blanks and commas, \"quotes\" keep blanks):"
cat -v files.lst

show "$tovrik"

echo
echo "Run mode: one command per line through \$COMSPEC (unset here, so /bin/sh)."
show "$tovrik" @Ifiles.lst mkdir -p @2 '&&' cp '"@1"' @2/
show ls -R reports notes

echo
echo "Write mode (@T): the commands go to a file, appended to, one CR LF line each."
show "$tovrik" @Ifiles.lst @Omove.bat @T mv '"@2/@1"' '"@1.old"'
show cat -v move.bat

echo
echo "The batch file's lines are themselves a list: @L runs each whole line."
show "$tovrik" @Imove.bat @L
show ls

echo
echo "A list from standard input, and braces keeping an @ literal:"
printf '\n$ printf '"'"'alpha\\r\\nbeta\\r\\n'"'"' | %s echo {@} @1\n' "$tovrik"
printf 'alpha\r\nbeta\r\n' | "$tovrik" echo {@} @1

echo
echo "An LF list from ls: LF lines in, and a script for sh written with LF lines out."
printf '\n$ ls -- *.old | %s @Oundo.sh @T mv %s %s\n' "$tovrik" "'\"@L\"'" "'\"@L.back\"'"
ls -- *.old | "$tovrik" @Oundo.sh @T mv '"@L"' '"@L.back"'
show cat -v undo.sh
show sh undo.sh
show ls
