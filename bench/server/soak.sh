#!/usr/bin/env bash
# The preview server (orbisto-cli serve) under load and faults for SECONDS (default 600): see
# soak.py. The tour is one scene of Debian's xplanet Earth with its multi-resolution tiles.
#   bench/server/soak.sh
# env: DATA (scratch, default /tmp/bench-data), SECONDS_TOTAL.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/bench/lib.sh"
SECONDS_TOTAL=${SECONDS_TOTAL:-600}

bench_install_peers wrk python3 xplanet-images
"$root/scripts/setup" >/dev/null
CLI=$root/build/app/orbisto-cli
TOUR=$DATA/soak-tour
rm -rf "$TOUR"
"$CLI" create-project soak-tour --parent "$DATA" >/dev/null
group=$("$CLI" groups "$TOUR" | cut -f1)
"$CLI" import "$TOUR" "$group" /usr/share/xplanet/images/earth.jpg >/dev/null
"$CLI" multires "$TOUR" "$group" >/dev/null
(cd "$TOUR" && find scene -path '*/tiles/*.jpg' | sort) >"$TOUR/tiles.txt"
echo "# $(wc -l <"$TOUR/tiles.txt") tiles of $TOUR; wrk 2 threads, 50 connections, ${SECONDS_TOTAL}s"

"$CLI" serve "$TOUR" --port 18190 >"$WORK/soak-serve.log" 2>&1 &
server=$!
trap 'kill $server 2>/dev/null || true' EXIT
for _ in $(seq 50); do curl -fs -o /dev/null http://127.0.0.1:18190/tour.xml && break; sleep 0.1; done
python3 "$root/bench/server/soak.py" "$TOUR" "$server" 18190 "$SECONDS_TOTAL" "$WORK"
