#!/usr/bin/env bash
# Starts the game for a window on an X display where no server runs, as SDL's own choice and with
# SDL asked for its off-screen driver: each run must end at once, not zero, with one line naming
# the display and the way to run without one.
#   no_display.sh <horundel> <data folder>
set -u
game="$1"
data="$2"
number=90
while [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ]; do number=$((number + 1)); done
work="$(mktemp -d)"
cp -r "$data"/. "$work/game"
mkdir -m 700 "$work/runtime"
failed=0
for driver in "" offscreen; do
  start=$(date +%s%N)
  env -u WAYLAND_DISPLAY -u ZELVO_HOST ${driver:+SDL_VIDEODRIVER=$driver} XDG_RUNTIME_DIR="$work/runtime" \
    DISPLAY=":$number" timeout 20 "$game" "$work/game" >/dev/null 2>"$work/errors.txt"
  status=$?
  elapsed_ms=$((($(date +%s%N) - start) / 1000000))
  errors="$(cat "$work/errors.txt")"
  echo "SDL_VIDEODRIVER=${driver:-(unset)}: status $status after $elapsed_ms ms"
  echo "$errors"
  if [ "$status" -eq 0 ] || [ "$status" -eq 124 ]; then echo "the game did not fail"; failed=1; fi
  [ "$elapsed_ms" -lt 5000 ] || { echo "the game took too long to give up"; failed=1; }
  grep -q "DISPLAY=:$number" <<<"$errors" || { echo "the display is not named"; failed=1; }
  grep -q "ZELVO_HOST=headless" <<<"$errors" || { echo "the way without a display is not told"; failed=1; }
  if [ -n "$driver" ]; then grep -q "SDL_VIDEODRIVER=$driver" <<<"$errors" || { echo "the driver is not named"; failed=1; }; fi
done
rm -rf "$work"
exit "$failed"
