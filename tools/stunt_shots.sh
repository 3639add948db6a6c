#!/usr/bin/env bash
# tools/stunt_shots.sh [BINARY] [OUT] [NAME...]: what a player sees of each kind of stunt, from the chase
# camera on the levels that have it: plays each level windowed with its autopilot on an X server
# of its own (Xvfb), one frame per 1/60 s of game time, and writes stunt_<name>_<n>.png to OUT
# (default: the working folder) as the car passes each shot's point; with NAMEs, those stunts only.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
binary=${1:-$root/build/release/stuntcar}
out=$(mkdir -p "${2:-.}" && cd "${2:-.}" && pwd)
only=("${@:3}")
work=$(mktemp -d)
trap 'kill "$xvfb" 2>/dev/null || true; rm -rf "$work"' EXIT
Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp 3> "$work/display" 2> "$work/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "stunt_shots: Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }

# name, mission (level file number), then the points the car passes: "x y z within".
shots=(
  "kicker 1 |95 0 190 3|106.9 1 201.7 3|117 -1 212 3"
  "banked 2 |1.4 0.3 112.4 3|11.7 2 130.3 4|29.7 3.7 140.6 4"
  "boostgap 5 |65.85 0 296 3|65.85 1 314 4|65.85 -1 328 4"
  "wallride 8 |-57.7 0 318.2 4|-36.7 4 345.5 8|-2.6 4 350 8"
  "loop 9 |175 0 192 3|205 12 205 8"
  "platform 11 |132 0 92 3|148 0 92 3|166 0 92 3"
)
status=0
for entry in "${shots[@]}"; do
  read -r name mission rest <<< "${entry%%|*}"
  if [ ${#only[@]} -gt 0 ] && [[ ! " ${only[*]} " == *" $name "* ]]; then continue; fi
  IFS='|' read -r -a points <<< "${entry#*|}"
  script="$work/$name.txt"
  {
    echo "set-pref int privacyPolicy 1"
    echo "window focus-gained"
    n=0
    for p in "${points[@]}"; do
      read -r x y z d <<< "$p"
      echo "wait-until position car_0 near $x $y $z within $d timeout 300"
      echo "screenshot \"$out/stunt_${name}_$n.png\""
      n=$((n + 1))
    done
    echo "quit"
  } > "$script"
  # A returning player: the ad consent form was answered on an earlier start.
  mkdir -p "$work/data-$name"
  echo '{"accepted": true}' > "$work/data-$name/ad_consent.json"
  DISPLAY=":$(cat "$work/display")" SDL_AUDIODRIVER=dummy XDG_CACHE_HOME="$work/cache" \
    "$binary" --window-size 1280x720 --render-scale 1 --fixed-dt 0.0166667 --data-dir "$work/data-$name" \
    --mission "$mission" --autopilot --script "$script" || { echo "stunt_shots: $name failed" >&2; status=1; }
done
exit $status
