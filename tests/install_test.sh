#!/usr/bin/env bash
# install_test.sh BUILD_DIR WORK_DIR: installs the build into a prefix, moves the prefix, and
# starts the moved game headless from another folder, so nothing may point back at the build
# or the sources. The build is first brought to what ./play leaves (only the game's target
# built), which must be enough to install.
set -eu
build=$1 work=$2
rm -rf "$work"; mkdir -p "$work/elsewhere"
rm -rf "$build/icons"
cmake --build "$build" --target stuntcar >/dev/null
cmake --install "$build" --prefix "$work/prefix" >/dev/null
mv "$work/prefix" "$work/moved"
for f in bin/stuntcar share/stuntcar/resources/S_AllLevels.json share/stuntcar/levels/level_00.json \
         share/applications/io.github.stuntcar.stuntcar.desktop share/metainfo/io.github.stuntcar.stuntcar.metainfo.xml \
         share/icons/hicolor/48x48/apps/stuntcar.png share/icons/hicolor/256x256/apps/stuntcar.png; do
  [[ -f "$work/moved/$f" ]] || { echo "install_test: $f was not installed" >&2; exit 1; }
done
cd "$work/elsewhere"
"$work/moved/bin/stuntcar" --headless --seconds 1 --data-dir "$work/data"
grep -q "ran 60 frames" "$work/data/stuntcar.log" || { echo "install_test: the moved game did not run" >&2; exit 1; }
