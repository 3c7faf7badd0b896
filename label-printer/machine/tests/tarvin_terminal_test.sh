#!/usr/bin/env bash
# The real terminal under tarvin, driven through tmux: the refusal without a
# terminal, the menu's characters and highlight, the request to enlarge a
# small terminal and the redraw after a resize, Alt-0 as F10, and the
# terminal given back after a signal.
#   tarvin_terminal_test.sh TARVIN_BINARY
set -uo pipefail

tarvin=$(realpath "${1:?usage: tarvin_terminal_test.sh TARVIN_BINARY}")
work=$(mktemp -d)
socket="tarvin-terminal-test-$$"
failures=0
trap 'tmux -L "$socket" kill-server 2>/dev/null; rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

screen() { tmux -L "$socket" capture-pane -t t -p; }

# Waits up to 5 s for `text` on the screen.
await() {
  for _ in $(seq 1 50); do
    screen | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  fail "timed out waiting for: $1"
  screen | sed 's/^/  | /'
  return 1
}

# 1. Without a terminal: a clear message and a non-zero status.
message=$("$tarvin" </dev/null 2>&1 >/dev/null)
status=$?
[[ $status -ne 0 ]] || fail "status $status without a terminal"
[[ $message == "tarvin: standard input and output must be a terminal" ]] ||
  fail "message without a terminal: $message"

# 2. On a terminal: the menu, then a request while the terminal is too small.
mkdir "$work/disk"
cd "$work" || exit 1
tmux -L "$socket" -f /dev/null new-session -d -s t -x 90 -y 30 \
  "TARVIN_A=$work/disk TARVIN_PRN=$work/out.prn '$tarvin'; echo EXIT=\$?; stty -a; sleep 60"
await "Press the space bar to"
# Code page 437 frame characters drawn as Unicode, the highlight in reverse video.
screen | grep -qF "╔═════════════════════════════════╗" || fail "frame not drawn in Unicode"
tmux -L "$socket" capture-pane -t t -p -e | grep -qF $'==>\e[7mA:' || fail "highlight not in reverse video"
tmux -L "$socket" resize-window -t t -x 60 -y 20
await "Please enlarge the terminal to 80 x 25."
screen | grep -qF "Press the space bar" && fail "menu still shown on a small terminal"
tmux -L "$socket" resize-window -t t -x 90 -y 30
await "Press the space bar to"

# 3. Alt-0 stands for F10: the volume name prompt; typing echoes after it.
tmux -L "$socket" send-keys -t t M-0
await "Volume Name (11 chars):"
tmux -L "$socket" send-keys -t t "abc"
await "Volume Name (11 chars): abc"
tmux -L "$socket" send-keys -t t Enter

# 4. A signal that ends it (SIGTERM, or a crash such as SIGSEGV) leaves the
# terminal in its normal modes.
tarvin_pid() {
  local pane
  pane=$(tmux -L "$socket" display -p -t t '#{pane_pid}')
  for _ in $(seq 1 50); do
    pgrep -n -f "^$tarvin\$" -P "$pane" && return 0
    sleep 0.1
  done
  return 1
}
tmux -L "$socket" kill-session -t t
for signal in TERM:143 SEGV:139; do
  tmux -L "$socket" -f /dev/null new-session -d -s t -x 90 -y 30 \
    "TARVIN_A=$work/disk TARVIN_PRN=$work/out.prn '$tarvin'; echo EXIT=\$?; stty -a; sleep 60"
  await "Press the space bar to" || continue
  if pid=$(tarvin_pid); then
    kill -"${signal%:*}" "$pid"
    await "EXIT=${signal#*:}"
    screen | grep -qE '(^| )-icanon( |$)' && fail "terminal left in raw mode after SIG${signal%:*}"
    screen | grep -qE '(^| )icanon( |$)' || fail "no terminal settings shown after SIG${signal%:*}"
  else
    fail "tarvin process not found"
  fi
  tmux -L "$socket" kill-session -t t
done

if ((failures)); then
  echo "$failures failure(s)"
  exit 1
fi
echo "all terminal checks passed"
