#!/usr/bin/env bash
# Starts the game on SDL's ALSA audio on a machine without a sound card: stderr has the game's one
# line saying there is no sound and nothing from ALSA itself. Skipped (77) where a card is present.
#   quiet_without_sound.sh <horundel> <data folder>
set -u
game="$1"
data="$2"
if grep -q '^ *[0-9]' /proc/asound/cards 2>/dev/null; then
  echo "this machine has a sound card"
  exit 77
fi
work="$(mktemp -d)"
cp -r "$data"/. "$work/game"
mkdir -m 700 "$work/runtime"
echo "3 close" >"$work/input.txt"
XDG_RUNTIME_DIR="$work/runtime" ZELVO_HOST=headless ZELVO_VIRTUAL_CLOCK=1 ZELVO_AUDIO=sdl SDL_AUDIODRIVER=alsa \
  ZELVO_INPUT_SCRIPT="$work/input.txt" "$game" "$work/game" >/dev/null 2>"$work/errors.txt"
status=$?
errors="$(cat "$work/errors.txt")"
rm -rf "$work"
echo "$errors"
[ "$status" -eq 0 ] || { echo "the game ended with status $status"; exit 1; }
alsa=$(grep -c '^ALSA lib' <<<"$errors")
sound=$(grep -c 'no sound can be played' <<<"$errors")
[ "$alsa" -eq 0 ] || { echo "ALSA wrote $alsa lines"; exit 1; }
[ "$sound" -eq 1 ] || { echo "$sound lines say there is no sound, not one"; exit 1; }
