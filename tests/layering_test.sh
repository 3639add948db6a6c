#!/usr/bin/env bash
# layering_test.sh WORK_DIR: runs tools/check_layering.sh on small source trees, each with one
# file: an include against the layers fails the check, which names the file and line; the
# includes the layers allow pass.
set -eu
check="$(cd "$(dirname "$0")/.." && pwd)/tools/check_layering.sh"
work=$1
failures=0
fail() { echo "layering_test: $*" >&2; failures=$((failures + 1)); }

# case FILE BAD_LINES INCLUDE...: FILE under a fresh src/ holds a comment and then the includes,
# one a line; the check must name exactly the lines BAD_LINES ("" when it must pass).
case_() {
  local file=$1 bad=$2
  shift 2
  rm -rf "$work"; mkdir -p "$work/src/$(dirname "$file")"
  { echo "// $file"; printf '%s\n' "$@"; } > "$work/src/$file"
  local rc=0 out
  out=$("$check" "$work/src" 2>&1) || rc=$?
  local named
  named=$(grep -oE "^$file:[0-9]+:" <<< "$out" | cut -d: -f2 | tr '\n' ' ' | sed 's/ $//' || true)
  if [ -n "$bad" ]; then
    [ $rc -ne 0 ] || fail "$file with $*: passed"
    [ "$named" = "$bad" ] || fail "$file with $*: named lines '$named', wanted '$bad': $out"
  else
    [ $rc -eq 0 ] || fail "$file with $*: failed: $out"
  fi
}

case_ state/cash.cpp 2 '#include "flow/game_manager.h"'
case_ state/cash.cpp 3 '#include "platform/prefs/prefs.h"' '#include "art/sprites.h"'
case_ platform/core/scene.cpp 2 '#include "art/game_art.h"'
case_ audio/sound_manager.cpp 3 '#include "flow/game_events.h"' '#include "ads/ads_manager.h"'
case_ ads/ads_manager.h 2 '#include "audio/sound_manager.h"'
case_ menus/levels_panel.cpp "2 4" '#include "mission/ghost.h"' '#include "state/ghost_run.h"' '  #  include <mission/gameplay.h>'
case_ flow/back_stack.cpp 2 '#include "menus/main_menu.h"'
case_ mission/gameplay.cpp "" '#include "ads/ads_manager.h"' '#include "audio/sound_manager.h"' '#include "flow/game_manager.h"' \
  '#include "state/cash.h"' '#include "art/sounds.h"' '#include "platform/core/object.h"' '#include "mission/level.h"'
case_ scenes/scenes.cpp "" '#include "menus/main_menu.h"' '#include "mission/gameplay.h"' '#include "art/game_art.h"'
case_ flow/loading_manager.cpp "" '// #include "ads/ads_manager.h" went: the ad manager hears GameEvents' '#include "state/catalogue.h"'

[ $failures -eq 0 ] && echo "layering_test: the check names each include against the layers"
exit $((failures > 0))
