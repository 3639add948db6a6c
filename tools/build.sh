#!/usr/bin/env bash
# build.sh [--target NAME] BUILD_DIR [cmake args...]: configure once, then build incrementally
# with Ninja (everything, or only NAME and what it needs). The release build's
# compile_commands.json is linked at the top folder for editors.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
target=()
if [ "${1:-}" = "--target" ]; then
  target=(--target "$2")
  shift 2
fi
dir="$1"; shift
"$root/tools/deps.sh"
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S "$root" -B "$dir" -G Ninja "$@" >/dev/null
fi
if [ "$dir" -ef "$root/build/release" ]; then
  ln -sfn build/release/compile_commands.json "$root/compile_commands.json"
fi
cmake --build "$dir" --parallel "$(nproc)" "${target[@]}"
