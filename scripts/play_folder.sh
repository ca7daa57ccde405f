#!/usr/bin/env bash
# Prints the folder the game is to play in:
#   bash scripts/play_folder.sh GENERATED_SET [DATA_FOLDER]
# With a data folder, that folder, a relative one taken from the current folder (where the command
# was typed). Without one, the player's play folder "${XDG_DATA_HOME:-$HOME/.local/share}/horundel",
# outside the build tree (which the data generator empties whenever it runs again), first brought up
# to date with the generated set: every file of the set is copied in when the set holds a newer one,
# and what the game writes for its player (settings and saves in save/, screenshots in ss/, exported
# pictures in cg/) is never copied over, emptied or removed.
set -euo pipefail

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: $0 GENERATED_SET [DATA_FOLDER]" >&2
  exit 2
fi
if [ $# -eq 2 ]; then
  case "$2" in
    /*) printf '%s\n' "$2" ;;
    *) printf '%s\n' "$PWD/$2" ;;
  esac
  exit 0
fi
generated="$1"
if [ ! -d "$generated" ]; then
  echo "$0: the generated data set $generated is not a folder" >&2
  exit 1
fi

# A relative XDG_DATA_HOME is no base at all; the default then stands.
data_home="${XDG_DATA_HOME:-}"
case "$data_home" in
  /*) ;;
  *) data_home="$HOME/.local/share" ;;
esac
play="$data_home/horundel"
mkdir -p "$play"

for entry in "$generated"/* "$generated"/.[!.]*; do
  [ -e "$entry" ] || continue
  case "${entry##*/}" in
    save | ss | cg) continue ;;
  esac
  cp -R --update --preserve=timestamps "$entry" "$play/"
done
mkdir -p "$play/save" "$play/ss" "$play/cg"
printf '%s\n' "$play"
