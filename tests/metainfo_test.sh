#!/usr/bin/env bash
# metainfo_test.sh: the AppStream metainfo passes both validators (appstreamcli's pedantic
# notes count as failures), its id names the desktop file it launches, and each screenshot it
# points at is in data/screenshots/.
set -eu
data="$(cd "$(dirname "$0")/.." && pwd)/data"
failures=0
fail() { echo "metainfo_test: $*" >&2; failures=$((failures + 1)); }
metainfo=("$data"/*.metainfo.xml)
[ ${#metainfo[@]} -eq 1 ] || { echo "metainfo_test: wanted one metainfo file in $data" >&2; exit 1; }
file=${metainfo[0]}

out=$(appstreamcli validate --pedantic --no-net --no-color "$file" 2>&1) || fail "appstreamcli: $out"
grep -qE '^ *[EWIP]: ' <<< "$out" && fail "appstreamcli has notes: $out"
out=$(appstream-util validate --nonet "$file" 2>&1) || fail "appstream-util: $out"

id=$(sed -n 's|.*<id>\(.*\)</id>.*|\1|p' "$file")
[ "$(basename "$file")" = "$id.metainfo.xml" ] || fail "$(basename "$file") is not named after its id $id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$file" || fail "it does not launch $id.desktop"
[ -f "$data/$id.desktop" ] || fail "no $id.desktop beside it"

shots=$(grep -o '<image>[^<]*</image>' "$file" | sed 's|<image>.*/data/screenshots/\(.*\)</image>|\1|')
[ "$(wc -w <<< "$shots")" -ge 2 ] || fail "wanted at least two screenshots, found: $shots"
for shot in $shots; do
  [ -f "$data/screenshots/$shot" ] || fail "screenshot $shot is not in data/screenshots"
done
[ $failures -eq 0 ]
