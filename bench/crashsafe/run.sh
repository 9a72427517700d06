#!/usr/bin/env bash
# Crash safety of saves: orbisto-cli commands that rewrite a project's index files (create group,
# import, reorder, rebuild lists, multi-resolution, giga image import) and tilemill writing its
# XML and HTML, each killed with SIGKILL (with its child processes) at random moments, KILLS times
# (default 300 each). After every kill the documents must be the old or a complete new version and
# the project must open; see killtest.py.
#   bench/crashsafe/run.sh
# env: DATA (scratch, default /tmp/bench-data), KILLS.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/bench/lib.sh"
KILLS=${KILLS:-300}

bench_install_peers python3 xplanet-images libvips-tools
"$root/scripts/setup" >/dev/null
APP=$root/build/app
# The Earth as a 2048 x 1024 panorama, and three smaller ones for the tiler.
PANO=/usr/share/xplanet/images/earth.jpg
small=()
for i in 1 2 3; do
    f=$WORK/crashsafe-pano$i.jpg
    [[ -s $f ]] || vips resize "$PANO" "$f[Q=85]" "0.$((3 + i))"
    small+=("$f")
done
status=0
python3 "$root/bench/crashsafe/killtest.py" orbisto "$WORK/crashsafe" "$APP/orbisto-cli" "$PANO" "$KILLS" || status=1
python3 "$root/bench/crashsafe/killtest.py" tilemill "$WORK/crashsafe" "$APP/Command/tilemill" "$APP/Command" \
    "$KILLS" "${small[@]}" || status=1
exit $status
