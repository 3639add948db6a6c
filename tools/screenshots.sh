#!/usr/bin/env bash
# tools/screenshots.sh [BINARY]: makes the AppStream screenshots in data/screenshots/ by playing
# tools/screenshots.txt in a 1280x720 window on an X server of its own (Xvfb) and a fresh data dir.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
binary=${1:-$root/build/release/stuntcar}
work=$(mktemp -d)
trap 'kill "$xvfb" 2>/dev/null || true; rm -rf "$work"' EXIT
Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp 3> "$work/display" 2> "$work/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "screenshots: Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
cd "$root"
DISPLAY=":$(cat "$work/display")" SDL_AUDIODRIVER=dummy XDG_CACHE_HOME="$work/cache" \
  "$binary" --window-size 1280x720 --render-scale 1 --data-dir "$work/data" --script tools/screenshots.txt
