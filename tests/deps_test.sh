#!/usr/bin/env bash
# deps_test.sh WORK_DIR: runs tools/deps.sh against stand-ins for dpkg-query, apt-get and id on
# a PATH of their own (no sudo there), so what it would install, and what it says, is seen
# without touching the machine.
set -eu
deps="$(cd "$(dirname "$0")/.." && pwd)/tools/deps.sh"
work=$1
rm -rf "$work"; mkdir -p "$work/bin"
bin=$work/bin
ln -s "$(command -v grep)" "$bin/grep"
cat > "$bin/id" <<'EOF'
#!/bin/bash
echo "$FAKE_UID"
EOF
# Installed: the packages named in $work/installed, one a line.
cat > "$bin/dpkg-query" <<'EOF'
#!/bin/bash
p=${!#}
if /bin/grep -qx -- "$p" "$FAKE_WORK/installed"; then echo -n "install ok installed"; else exit 1; fi
EOF
# Logs each call; an install of a package named in $work/broken fails.
cat > "$bin/apt-get" <<'EOF'
#!/bin/bash
echo "$*" >> "$FAKE_WORK/apt.log"
for p in "$@"; do /bin/grep -qx -- "$p" "$FAKE_WORK/broken" && exit 100; done
exit 0
EOF
chmod +x "$bin"/*

failures=0
fail() { echo "deps_test: $*" >&2; failures=$((failures + 1)); }

# run SET UID INSTALLED BROKEN: deps.sh's exit code in $rc, its output in $out and $err.
run() {
  printf '%s\n' $3 > "$work/installed"
  printf '%s\n' $4 > "$work/broken"
  rm -f "$work/apt.log"; touch "$work/apt.log"
  rc=0
  PATH="$bin" FAKE_UID=$2 FAKE_WORK=$work /bin/bash "$deps" "$1" > "$work/out" 2> "$work/err" || rc=$?
  out=$(cat "$work/out") err=$(cat "$work/err") apt=$(cat "$work/apt.log")
}
game_packages="cmake ninja-build g++ pkg-config libsdl2-dev libsdl2-mixer-dev libepoxy-dev libglm-dev libbullet-dev
  libstb-dev libfontconfig-dev fonts-dejavu-core nlohmann-json3-dev libsqlite3-dev libspdlog-dev libfmt-dev
  libcli11-dev libgl1-mesa-dri"

# Not root, no sudo: one line naming what to install, and a failure, for each set.
run play 1000 "" ""
[ $rc -eq 1 ] || fail "play without root: exit $rc, wanted 1"
[ "$(wc -l <<< "$err")" -eq 1 ] || fail "play without root: wanted one line, got: $err"
[[ "$err" == *"apt-get install cmake"*"libsdl2-dev"*"libfontconfig-dev"* ]] || fail "play without root names: $err"
[[ "$err" != *libgtest-dev* && "$err" != *ccache* ]] || fail "play asks for test tools or ccache: $err"
[ -z "$apt" ] || fail "play without root ran apt-get $apt"
run test 1000 "$game_packages" ""
[ $rc -eq 1 ] || fail "test without root: exit $rc, wanted 1"
[[ "$err" == *"libgtest-dev"*"appstream appstream-util"* && "$err" != *libsdl2-dev* ]] || fail "test without root names: $err"

# Everything the set needs is there: nothing to do, whatever else is missing (ccache, test tools).
run play 1000 "$game_packages" ""
[ $rc -eq 0 ] && [ -z "$out$err" ] || fail "play with its packages: exit $rc, said $out$err"

# As root: installs what is missing; ccache failing to install stops nothing.
run play 0 "cmake" "ccache"
[ $rc -eq 0 ] || fail "root, ccache broken: exit $rc ($err)"
[[ "$apt" == *"install"*"libsdl2-dev"* ]] || fail "root: did not install the game's packages: $apt"
[[ "$apt" == *"install"*"ccache"* ]] || fail "root: did not try ccache: $apt"
[[ "$out" == *"building without it"* ]] || fail "root, ccache broken: said $out"
# A needed package failing to install stops the build.
run play 0 "cmake" "libsdl2-dev"
[ $rc -ne 0 ] || fail "root, libsdl2-dev broken: exit 0"

[ $failures -eq 0 ]
