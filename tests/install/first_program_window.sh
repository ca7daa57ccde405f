#!/usr/bin/env bash
# Runs first_program, as built against the installed library, in a real SDL window under the
# virtual X server, on a machine without a sound device: the window must show the picture without
# going black between frames, the frames it presented likewise, and the program must end by itself
# with status 0.
set -u
program_dir="$1"
watch="$2"
frames_check="$3"
work="$4"
rm -rf "$work"
mkdir -p "$work/frames" "$work/runtime"
chmod 700 "$work/runtime"
cp "$program_dir/picture.bmp" "$program_dir/sound.wav" "$work"
cd "$work"
XDG_RUNTIME_DIR="$work/runtime" ZELVO_HOST=sdl ZELVO_AUDIO=none ZELVO_FRAME_DUMP="$work/frames" \
  "$program_dir/first_program" >out.txt 2>&1 &
pid=$!
"$watch" "Zelvo first program" 60
seen=$?
# The program ends after its 120 frames; one that hangs is stopped by the test's time limit.
wait "$pid"
status=$?
cat out.txt
[ "$seen" -eq 0 ] || { echo "the window did not show the picture steadily"; exit 1; }
[ "$status" -eq 0 ] || { echo "first_program ended with status $status"; exit 1; }
grep -q "going on without sound" out.txt || { echo "first_program did not say it goes on without sound"; exit 1; }
"$frames_check" "$work/frames" 120
