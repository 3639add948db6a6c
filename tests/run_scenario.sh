#!/usr/bin/env bash
# run_scenario.sh BINARY SCRIPT DATADIR: one scenario on a fresh data dir, headless.
set -eu
rm -rf "$3"; mkdir -p "$3"
exec "$1" --headless --data-dir "$3" --script "$2"
