#!/usr/bin/env bash
# Builds the tree and starts the game in the data folder given (a relative one from where the
# command was typed) or, without one, in the player's play folder, refreshed from the generated data
# set first (scripts/play_folder.sh).
set -euo pipefail
if [ $# -gt 1 ]; then
  echo "usage: $0 [data folder]" >&2
  exit 2
fi
start="$PWD"
repo="$(cd "$(dirname "$0")/.." && pwd)"
(
  cd "$repo"
  bash scripts/install-deps.sh
  cmake --preset default >/dev/null
  cmake --build --preset default --target horundel
)
folder="$(bash "$repo/scripts/play_folder.sh" "$repo/build/default/gamedata/loose" "$@")"
# Started from the caller's folder, from where a relative input script is named.
exec "$repo/build/default/game/horundel/horundel" "$folder"
