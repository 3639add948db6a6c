#!/usr/bin/env bash
# run_scenario.sh BINARY SCRIPT DATADIR: one scenario on a fresh data dir, headless.
# A first line "#! ARGS" in the script adds ARGS to the command line (e.g. #! --scene sample).
# Paths in scripts and their arguments are relative to the repository's top folder.
# Sounds are cached beside the data dirs, shared by the scenarios (written atomically).
set -eu
cd "$(dirname "$0")/.."
rm -rf "$3"; mkdir -p "$3"
export XDG_CACHE_HOME="$(cd "$(dirname "$3")" && pwd)/cache"
extra=()
first=$(head -n 1 "$2")
if [[ "$first" == "#! "* ]]; then read -r -a extra <<< "${first#\#! }"; fi
exec "$1" --headless --data-dir "$3" --script "$2" "${extra[@]}"
