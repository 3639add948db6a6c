#!/usr/bin/env bash
# check_layering.sh [SRC_DIR]: fails, listing the lines, when platform code includes game code.
# The build already refuses such an include; this names the offender without a compile.
set -euo pipefail
src="${1:-$(cd "$(dirname "$0")/.." && pwd)/src}"
if hits=$(grep -rnE '#include "(state|flow|mission|menus|audio|ads|scenes|art)/' "$src/platform"); then
  echo "platform code includes game code (game folders depend on the platform, never back):"
  echo "$hits"
  exit 1
fi
echo "platform includes no game code"
