#!/usr/bin/env bash
# deps.sh play|test: installs the Debian packages that are missing, doing nothing when all are
# there. play: what the game needs to build and run; test: that and the test tools. ccache only
# speeds builds up, so failing to install it stops nothing. Without root and without sudo it
# names the packages to install by hand and fails.
set -euo pipefail
GAME=(cmake ninja-build g++ pkg-config libsdl2-dev libsdl2-mixer-dev libepoxy-dev libglm-dev
      libbullet-dev libstb-dev libfontconfig-dev fonts-dejavu-core nlohmann-json3-dev
      libsqlite3-dev libspdlog-dev libfmt-dev libcli11-dev libgl1-mesa-dri)
TEST=(libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth mesa-utils sox appstream appstream-util)
OPTIONAL=(ccache)
case "${1:-}" in
  play) wanted=("${GAME[@]}") ;;
  test) wanted=("${GAME[@]}" "${TEST[@]}") ;;
  *) echo "usage: deps.sh play|test" >&2; exit 2 ;;
esac

missing_of() {
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
  done
}
mapfile -t missing < <(missing_of "${wanted[@]}")
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  SUDO=()
elif command -v sudo >/dev/null; then
  SUDO=(sudo)
else
  echo "Missing Debian packages; install them as root: apt-get install ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
echo "Installing: ${missing[*]}"
"${SUDO[@]}" apt-get update -qq
"${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
# Only alongside a needed install, so a machine without it isn't asked again on every build.
mapfile -t optional < <(missing_of "${OPTIONAL[@]}")
if [ ${#optional[@]} -gt 0 ]; then
  "${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${optional[@]}" >/dev/null 2>&1 ||
    echo "Could not install ${optional[*]}; building without it."
fi
