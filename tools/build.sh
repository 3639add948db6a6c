#!/usr/bin/env bash
# build.sh [--game] BUILD_DIR [cmake args...]: installs the missing packages, configures once,
# then builds incrementally with Ninja. Everything, with the test tools' packages; or with
# --game only the game and the packages it needs, configured without the tests until a full
# build adds them. The release build's compile_commands.json is linked at the top folder for
# editors.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
game=0
if [ "${1:-}" = "--game" ]; then
  game=1
  shift
fi
dir="$1"; shift
if [ $game -eq 1 ]; then
  "$root/tools/deps.sh" play
  tests=OFF target=(--target stuntcar)
else
  "$root/tools/deps.sh" test
  tests=ON target=()
fi
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S "$root" -B "$dir" -G Ninja -DSC_TESTS=$tests "$@" >/dev/null
elif [ $game -eq 0 ] && grep -qx 'SC_TESTS:BOOL=OFF' "$dir/CMakeCache.txt"; then
  cmake -S "$root" -B "$dir" -DSC_TESTS=ON "$@" >/dev/null
fi
if [ "$dir" -ef "$root/build/release" ]; then
  ln -sfn build/release/compile_commands.json "$root/compile_commands.json"
fi
cmake --build "$dir" --parallel "$(nproc)" "${target[@]}"
