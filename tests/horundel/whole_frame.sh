#!/usr/bin/env bash
# Runs the test card under the virtual X server, with or without a window manager, in full screen
# or in a window, and reads its window back: the whole frame must show, scaled to fit.
#   whole_frame.sh <test_card> <whole_frame_watch> full|window wm|bare screen|any
set -u
card="$1"
watch="$2"
mode="$3"
manager="$4"
cover="$5"
title="ゼルボ テストカード"
work="$(mktemp -d)"
export XDG_RUNTIME_DIR="$work"
wm_pid=""
if [ "$manager" = wm ]; then
  matchbox-window-manager -use_titlebar no >/dev/null 2>&1 &
  wm_pid=$!
  # The manager is up once it answers for the desktops it keeps.
  for _ in $(seq 1 100); do
    xdotool get_num_desktops >/dev/null 2>&1 && break
    sleep 0.02
  done
fi
cd "$work" || exit 1
ZELVO_HOST=sdl "$card" "$mode" >"$work/card.out" 2>&1 &
pid=$!
"$watch" "$title" 20 "$cover" "${ZELVO_WHOLE_FRAME_PICTURE:-}"
seen=$?
alive=0
kill -0 "$pid" 2>/dev/null && alive=1
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
[ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
cat "$work/card.out"
rm -rf "$work"
[ "$alive" -eq 1 ] || { echo "the test card ended early"; exit 1; }
[ "$seen" -eq 0 ] || { echo "the window does not show the whole frame"; exit 1; }
