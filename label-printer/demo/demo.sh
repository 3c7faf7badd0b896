#!/usr/bin/env bash
# Builds two sample diskette images and, on a terminal, runs tarvin with them
# as A: and B:, the labels drawn into a PDF file; without a terminal, prints
# the two labels in tmux into a PDF file and into PNG images. Then tarvin-batch
# labels both onto a sheet and lists them in a catalogue.
#   label-printer/demo/demo.sh BUILD_DIR
set -euo pipefail

build_dir=$(cd "${1:?usage: demo.sh BUILD_DIR}" && pwd)
tarvin="$build_dir/bin/tarvin"
out="$build_dir/tarvin-demo"
rm -rf "$out"
mkdir -p "$out/files"

# A file of `size` bytes dated `date`, copied onto `image` at `target`.
put() {
  local image=$1 target=$2 size=$3 date=$4
  local file="$out/files/$(basename "$target")"
  head -c "$size" /dev/zero | tr '\0' 'x' >"$file"
  touch -d "$date" "$file"
  mcopy -m -o -i "$image" "$file" "::$target"
}

# A 360K diskette with a label, a few files and nested directories.
work="$out/work-360k.img"
mformat -C -i "$work" -f 360 -v "WORK DISK" ::
mmd -i "$work" ::/LETTERS ::/LETTERS/OLD ::/SRC
put "$work" /README.TXT 1025 "1987-03-15 10:00"
put "$work" /AUTOEXEC.BAT 120 "1986-11-02 08:30"
put "$work" /COMMAND.COM 25307 "1985-03-07 12:00"
put "$work" /LETTERS/BANK.DOC 4100 "1987-01-20 09:15"
put "$work" /LETTERS/OLD/BANK.DOC 3900 "1986-05-02 16:45"
put "$work" /LETTERS/OLD/TAXES.DOC 9000 "1986-04-14 18:00"
put "$work" /SRC/LABEL.C 18000 "1987-02-28 23:10"
put "$work" /SRC/MAKEFILE 400 "1987-02-27 11:00"

# A 1.44M diskette with more files than any format but names only can show.
archive="$out/archive-1m44.img"
mformat -C -i "$archive" -f 1440 -v "ARCHIVE" ::
mmd -i "$archive" ::/DATA
for n in $(seq 1 30); do
  put "$archive" "/REPORT$n.TXT" $((n * 700)) "1988-$(printf %02d $(((n % 12) + 1)))-10 12:00"
done
for n in $(seq 1 15); do
  put "$archive" "/DATA/TABLE$n.DAT" $((n * 3000)) "1989-06-$(printf %02d "$n") 09:00"
done

# Labels drawn by tarvin itself: TARVIN_PRN ending in .pdf or .png.
if test -t 0 && test -t 1; then
  (cd "$out" && TARVIN_A="$work" TARVIN_B="$archive" TARVIN_PRN=labels.pdf "$tarvin") || true
  if test -e "$out/labels.pdf"; then
    echo "Labels drawn: $out/labels.pdf"
  else
    echo "Nothing was printed (labels would be drawn in $out/labels.pdf)."
  fi
elif command -v tmux >/dev/null; then
  # No terminal here: run tarvin in a detached tmux terminal and press the keys
  # a user would: a label for A:, then B: marked and a label for it, then Esc.
  socket="tarvin-demo-$$"
  trap 'tmux -L "$socket" kill-server 2>/dev/null || true' EXIT
  screen() { tmux -L "$socket" capture-pane -p -t demo 2>/dev/null; }
  # Waits (5 s at most) until `text` is on the screen.
  wait_for() {
    for _ in $(seq 100); do
      if screen | grep -qF "$1"; then return 0; fi
      sleep 0.05
    done
    echo "tarvin did not show \"$1\"; its screen:" >&2
    screen >&2
    return 1
  }
  # Prints the two labels into `target` in the output folder; the first
  # confirmation reads `first`, the second `second`. The first run's screen
  # after the first label is kept in menu_screen.
  print_labels() {
    local target=$1 first=$2 second=$3
    tmux -L "$socket" new-session -d -s demo -x 80 -y 25 \
      "cd '$out' && TARVIN_A='$work' TARVIN_B='$archive' TARVIN_PRN='$target' '$tarvin'"
    wait_for "Press the space bar to"
    tmux -L "$socket" send-keys -t demo Space
    wait_for "Label printed to $first"
    menu_screen=${menu_screen:-$(screen)}
    tmux -L "$socket" send-keys -t demo Down Enter Space
    wait_for "Label printed to $second"
    tmux -L "$socket" send-keys -t demo Escape
    for _ in $(seq 100); do
      tmux -L "$socket" has-session -t demo 2>/dev/null || return 0
      sleep 0.05
    done
    echo "tarvin did not end" >&2
    return 1
  }
  print_labels labels.pdf "labels.pdf (page 1)" "labels.pdf (page 2)"
  print_labels labels.png labels-1.png labels-2.png
  echo "The menu screen after the label of A: was printed (tarvin in a detached tmux terminal):"
  echo "$menu_screen"
  echo
  echo "The labels of A: and B:, drawn by tarvin:"
  echo "  PDF, a page each: $out/labels.pdf"
  echo "  PNG, an image each: $out/labels-1.png $out/labels-2.png"
  echo
  echo "Run it on a terminal with:"
  echo "  TARVIN_A=$work TARVIN_B=$archive TARVIN_PRN=$out/labels.pdf $tarvin"
else
  echo "No terminal attached and no tmux: tarvin needs a terminal, so it was not started."
fi

# Both diskettes labelled in one run, without a terminal, onto a sheet of Avery 5161, and the
# catalogue of what they hold.
echo
if (cd "$out" && "$build_dir/bin/tarvin-batch" --sheet 'Avery 5161' -o sheet.pdf \
  --catalogue catalogue.csv "$work" "$archive"); then
  echo "tarvin-batch drew both labels onto a sheet of Avery 5161: $out/sheet.pdf"
  echo "Its catalogue, $out/catalogue.csv (image, read as, label, bytes, files, folders, dates):"
  cut -d, -f2,4-12 "$out/catalogue.csv"
else
  echo "tarvin-batch could not label the diskettes (see above)."
fi
