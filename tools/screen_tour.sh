#!/usr/bin/env bash
# tools/screen_tour.sh [-s WxH] [-o DIR] [-b BINARY] [SEGMENT...]: a newcomer's journey through
# every screen, played in a window on an X server of its own (Xvfb). Each script of tools/tour/
# (or each SEGMENT named, e.g. 03_hud_day) runs on a fresh data dir, with the arguments of its
# "#! ARGS" line, and writes its screenshots to DIR (default build/tour/WxH), where the token OUT
# in a script stands for DIR. A segment that fails is reported and the tour goes on; the exit
# code is the number of failed segments.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
size=1280x720 out="" binary="$root/build/release/stuntcar"
while getopts "s:o:b:" opt; do
  case $opt in
    s) size=$OPTARG ;;
    o) out=$OPTARG ;;
    b) binary=$OPTARG ;;
    *) echo "usage: $0 [-s WxH] [-o DIR] [-b BINARY] [SEGMENT...]" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[[ $size =~ ^[0-9]+x[0-9]+$ ]] || { echo "screen_tour: size '$size' is not WxH" >&2; exit 2; }
out=$(mkdir -p "${out:-$root/build/tour/$size}" && cd "${out:-$root/build/tour/$size}" && pwd)
work=$(mktemp -d)
trap 'kill "$xvfb" 2>/dev/null || true; rm -rf "$work"' EXIT
Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3> "$work/display" 2> "$work/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "screen_tour: Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(cat "$work/display")" SDL_AUDIODRIVER=dummy XDG_CACHE_HOME="$work/cache"
cd "$root"
if [ $# -eq 0 ]; then set -- tools/tour/*.txt; fi
failed=0
for segment in "$@"; do
  [ -f "$segment" ] || segment="tools/tour/${segment%.txt}.txt"
  name=$(basename "$segment" .txt)
  script="$work/$name.txt"
  sed "s|\bOUT/|$out/|g" "$segment" > "$script"
  extra=()
  first=$(head -n 1 "$segment")
  if [[ "$first" == "#! "* ]]; then read -r -a extra <<< "${first#\#! }"; fi
  rm -rf "$work/data"
  printf 'screen_tour: %s at %s\n' "$name" "$size"
  if ! "$binary" --window-size "$size" --render-scale 1 --data-dir "$work/data" --script "$script" "${extra[@]}" \
      > "$out/$name.log" 2>&1; then
    echo "screen_tour: $name failed (see $out/$name.log)" >&2
    tail -n 3 "$out/$name.log" >&2
    failed=$((failed + 1))
  fi
done
echo "screen_tour: screenshots in $out"
exit $failed
