#!/usr/bin/env bash
# check_layering.sh [SRC_DIR]: fails, naming each line, when a folder of src/ includes one it may
# not. The platform includes no game code; each game folder includes the platform, itself and
# the game folders below it, bottom up: art, then levelfile (the level format) and state (over the
# platform alone), flow, then audio, ads and editor, then mission and menus, then scenes, and
# check (the level check, which builds whole level scenes) on top. Folders on one level don't
# include each other.
# The build already refuses such an include; this names the offender without a compile.
set -euo pipefail
src="${1:-$(cd "$(dirname "$0")/.." && pwd)/src}"

declare -A may=(
  [platform]="platform"
  [art]="platform art"
  [levelfile]="platform art levelfile"
  [state]="platform state"
  [flow]="platform art state flow"
  [audio]="platform art state flow audio"
  [ads]="platform art state flow ads"
  [editor]="platform art levelfile state flow editor"
  [mission]="platform art state flow audio ads mission"
  [menus]="platform art levelfile state flow audio ads editor menus"
  [scenes]="platform art levelfile state flow audio ads editor mission menus scenes"
  [check]="platform art levelfile state flow audio ads editor mission menus scenes check"
)
order="platform art levelfile state flow audio ads editor mission menus scenes check"
folders=${order// /|}

bad=0
for folder in $order; do
  [ -d "$src/$folder" ] || continue
  while IFS= read -r hit; do
    target=$(sed -E "s/^[^:]*:[0-9]+:[[:space:]]*#[[:space:]]*include[[:space:]]*[\"<]([a-z]+)\/.*/\1/" <<< "$hit")
    if ! grep -qw -- "$target" <<< "${may[$folder]}"; then
      echo "${hit#"$src/"}"
      echo "  $folder may not include $target/ (only ${may[$folder]// /, })"
      bad=1
    fi
  done < <(grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[\"<]($folders)/" "$src/$folder" || true)
done
if [ $bad -ne 0 ]; then
  echo "an include goes against the layers: a folder reaches one above it only through a registration or an event it offers"
  exit 1
fi
echo "every folder includes only the layers it may"
