#!/usr/bin/env bash
# The game reaches the library only through its public header: an include of media/ or platform/
# planted in a game file fails the layer check and fails to compile with the game's include paths,
# while the same file with only the game's own headers and the public header passes both.
# Arguments: the source root, the C++ compiler, the game's include directories (a CMake list).
set -u
source_root=$1
compiler=$2
IFS=';' read -r -a include_dirs <<<"$3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
expect() {
  local what=$1 wanted=$2 status=$3
  if [ "$status" -ne "$wanted" ]; then
    echo "FAILED: $what (status $status, wanted $wanted)"
    failures=$((failures + 1))
  fi
}

# The layer check, run on a small tree of its own (it reads the files git would list).
mkdir -p "$work/tree/scripts" "$work/tree/game/shell" "$work/tree/media/core" "$work/tree/platform/kernel"
cp "$source_root/scripts/check_layers.sh" "$work/tree/scripts/"
: >"$work/tree/media/core/log.h"
: >"$work/tree/platform/kernel/kernel.h"
printf '#include "game/shell/hud.h"\n#include <zelvo/zelvo.h>\n' >"$work/tree/game/shell/clean.cpp"
git -C "$work/tree" init -q
bash "$work/tree/scripts/check_layers.sh" >/dev/null 2>&1
expect "the check passes the game's own includes" 0 $?
for planted in media/core/log.h platform/kernel/kernel.h; do
  printf '#include "%s"\n' "$planted" >"$work/tree/game/shell/planted.cpp"
  bash "$work/tree/scripts/check_layers.sh" >"$work/check.out" 2>&1
  expect "the check refuses $planted in game/" 1 $?
  grep -q "game/shell/planted.cpp: includes $planted" "$work/check.out" || {
    echo "FAILED: the check does not name the planted include of $planted:"
    cat "$work/check.out"
    failures=$((failures + 1))
  }
done

# The compiler, with the include directories the game's targets are built with.
flags=(-std=c++20 -fsyntax-only)
for dir in "${include_dirs[@]}"; do [ -n "$dir" ] && flags+=("-I$dir"); done
printf '#include "game/shell/hud.h"\n#include <zelvo/zelvo.h>\n' >"$work/clean.cpp"
"$compiler" "${flags[@]}" "$work/clean.cpp" >"$work/compile.out" 2>&1
expect "the game's own headers compile" 0 $?
[ "$failures" -eq 0 ] || cat "$work/compile.out"
for planted in media/core/log.h platform/kernel/kernel.h; do
  printf '#include "%s"\n' "$planted" >"$work/planted.cpp"
  "$compiler" "${flags[@]}" "$work/planted.cpp" >/dev/null 2>&1
  expect "$planted does not compile in the game" 1 $?
done

[ "$failures" -eq 0 ] && echo "the game's includes stay on the public header"
exit $((failures != 0))
