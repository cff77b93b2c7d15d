#!/usr/bin/env bash
# A reader on an 80 x 24 tmux pane: the pane's title is the document's title while it runs and
# the old one again after Esc, Ctrl-C and SIGTERM, under TERM=tmux-256color and under tmux's
# own default TERM=screen (where TMUX says what the terminal is). A private tmux server of
# its own, every wait bounded. Arguments: the tavrin program.
set -u
tavrin=$1
work=$(mktemp -d)
export TMUX_TMPDIR=$work
unset TMUX
server=(tmux -L tavrin-title -f "$work/tmux.conf")
cleanup() {
  "${server[@]}" kill-server >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT
failed=0
fail() {
  echo "FAIL: $*" >&2
  failed=1
}

for n in $(seq 1 40); do echo "Line $n"; done >"$work/doc.txt"
"$tavrin" make "$work/doc.txt" -o "$work/reader" --title "Tmux title test" || exit 1

# Waits up to 10 s for the pane's FORMAT to read WANT.
wait_for() {
  local format=$1 want=$2 got=""
  for _ in $(seq 1 200); do
    got=$("${server[@]}" display-message -p -t t "$format" 2>/dev/null)
    [ "$got" = "$want" ] && return 0
    sleep 0.05
  done
  echo "$format is '$got', not '$want'" >&2
  return 1
}

# Waits up to 10 s for the reader's exit status in the file the pane's shell writes it to.
wait_for_status() {
  for _ in $(seq 1 200); do
    [ -s "$work/status" ] && return 0
    sleep 0.05
  done
  return 1
}

# One run: TERM inside tmux, how the reader is left, and the exit status that gives as the
# pane's shell sees it.
run() {
  local term=$1 way=$2 status=$3
  printf 'set -g status off\nset -g remain-on-exit on\nset -g default-terminal %s\n' "$term" >"$work/tmux.conf"
  rm -f "$work/go" "$work/status"
  # The reader starts once the pane has the user's title.
  "${server[@]}" new-session -d -s t -x 80 -y 24 \
    "while [ ! -e '$work/go' ]; do sleep 0.05; done; '$work/reader'; echo \$? >'$work/status'" || {
    fail "$term $way: no tmux session"
    return
  }
  "${server[@]}" select-pane -t t -T "user's title"
  touch "$work/go"
  wait_for '#{pane_title}' "Tmux title test" || fail "$term $way: the document's title is not shown"
  wait_for '#{pane_height}' 24 || fail "$term $way: the pane is not 24 rows"
  case $way in
    Esc) "${server[@]}" send-keys -t t Escape ;;
    Ctrl-C) "${server[@]}" send-keys -t t C-c ;;
    SIGTERM) kill -TERM "$(pgrep -x -P "$("${server[@]}" display-message -p -t t '#{pane_pid}')" reader)" ;;
  esac
  if wait_for_status; then
    [ "$(cat "$work/status")" = "$status" ] || fail "$term $way: exit status $(cat "$work/status"), not $status"
  else
    fail "$term $way: the reader did not end"
  fi
  wait_for '#{pane_title}' "user's title" || fail "$term $way: the user's title is not back"
  "${server[@]}" kill-server >/dev/null 2>&1
}

for term in tmux-256color screen; do
  run "$term" Esc 0
  run "$term" Ctrl-C 255
  run "$term" SIGTERM 143
done
exit $failed
