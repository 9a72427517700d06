#!/usr/bin/env bash
# The preview server (orbisto-cli serve) against python3 -m http.server and nginx (Debian's default
# configuration, our folder as its root) serving the tiles of a published 16k tour, side by side
# in one run: wrk, 50 keep-alive connections on loopback, each walking the tile list.
#   bench/server/run.sh
# env: DATA (inputs and scratch, default /tmp/bench-data), REPS (rounds, default 3), SECONDS_EACH
# (length of one wrk run, default 10), THREADS (wrk's threads, default 1).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/bench/lib.sh"
REPS=${REPS:-3}
SECONDS_EACH=${SECONDS_EACH:-10}
THREADS=${THREADS:-1}

bench_install_peers wrk nginx-light python3 libvips-tools xplanet-images
"$root/scripts/setup" >/dev/null
CLI=$root/build/app/orbisto-cli
TILEMILL=$root/build/app/Command/tilemill

# The tour: a project whose one scene holds the tiler's pyramid of the 16k panorama.
TOUR=$DATA/server-tour
if [[ ! -s $TOUR/tiles.txt ]]; then
    bench_input 8 16384 8192 16k
    rm -rf "$TOUR"
    mkdir -p "$DATA"
    "$CLI" create-project server-tour --parent "$DATA" >/dev/null
    scene=$TOUR/scene/G1/S1
    mkdir -p "$scene"
    printf 'tilepath=%s/tiles/l%%Al[_c]_%%Av_%%Ah.jpg\npreviewpath=%s/preview.jpg\nxml=false\nhtml=false\ncopyswf=false\nhtml5=false\ntempcubename=%s/cube\n' \
        "$scene" "$scene" "$WORK" >"$WORK/server-tour.config"
    "$TILEMILL" "$WORK/server-tour.config" "$DATA/equirect-16k.jpg" -q
    # The tiles a viewer fetches most: 10 to 60 KB each.
    (cd "$TOUR" && find scene -name '*.jpg' -size +10k -size -60k | sort) >"$TOUR/tiles.txt"
fi
count=$(wc -l <"$TOUR/tiles.txt")
kb=$(cd "$TOUR" && xargs du -cb <tiles.txt | tail -1 | awk '{printf "%.0f", $1/1024}')
echo "# $count tiles of 10-60 KB ($kb KB) from $TOUR; wrk $THREADS thread(s), 50 connections, ${SECONDS_EACH}s per run"

# Each connection walks the list from its own starting point.
cat >"$WORK/tiles.lua" <<LUA
local paths = {}
for line in io.lines("$TOUR/tiles.txt") do paths[#paths + 1] = "/" .. line end
local counter = 0
function setup(thread) counter = counter + 1; thread:set("offset", counter * 997) end
local i = 0
function request()
  i = i + 1
  return wrk.format("GET", paths[(offset + i) % #paths + 1])
end
LUA

# nginx as Debian configures it, with our folder as the only site and files of its own.
NGINX_DIR=$WORK/nginx
mkdir -p "$NGINX_DIR"
sed -e "s|include /etc/nginx/sites-enabled/\*;|server { listen 127.0.0.1:18183; root $TOUR; }|" \
    -e "s|^pid .*|pid $NGINX_DIR/nginx.pid;|" \
    -e "s|/var/log/nginx/access.log|$NGINX_DIR/access.log|" \
    -e "s|/var/log/nginx/error.log|$NGINX_DIR/error.log|" /etc/nginx/nginx.conf >"$NGINX_DIR/nginx.conf"

pids=()
cleanup() { local p; for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT
"$CLI" serve "$TOUR" --port 18181 >"$WORK/serve.log" 2>&1 &
pids+=($!)
python3 -m http.server 18182 --bind 127.0.0.1 --directory "$TOUR" >"$WORK/python.log" 2>&1 &
pids+=($!)
nginx -c "$NGINX_DIR/nginx.conf" -g 'daemon off;' &
pids+=($!)
sleep 1
for port in 18181 18182 18183; do
    curl -fs -o /dev/null "http://127.0.0.1:$port/$(head -1 "$TOUR/tiles.txt")" || { echo "server on $port does not answer" >&2; exit 1; }
done

names=(orbisto-cli "python3 http.server" nginx)
ports=(18181 18182 18183)
declare -A rates errors
for ((r = 1; r <= REPS; r++)); do
    for k in 0 1 2; do
        out=$(wrk -t"$THREADS" -c50 -d"${SECONDS_EACH}s" -s "$WORK/tiles.lua" "http://127.0.0.1:${ports[$k]}")
        grep -E "Socket errors|Non-2xx" <<<"$out" >&2 || true
        rate=$(awk '/^Requests\/sec/ {print $2}' <<<"$out")
        err=$(awk '/Socket errors/ {gsub(",", ""); s += $4 + $6 + $8 + $10} /Non-2xx/ {s += $NF} END {print s + 0}' <<<"$out")
        rates[$k]+="$rate"$'\n'
        errors[$k]=$((${errors[$k]:-0} + err))
        printf '# round %d %-20s %10.0f req/s  errors %d\n' "$r" "${names[$k]}" "$rate" "$err"
    done
done

ours=$(printf %s "${rates[0]}" | median)
printf '\n| server | requests/s (median of %d) | errors | orbisto-cli / this |\n|---|---:|---:|---:|\n' "$REPS"
for k in 0 1 2; do
    m=$(printf %s "${rates[$k]}" | median)
    printf '| %s | %.0f | %d | %.2f |\n' "${names[$k]}" "$m" "${errors[$k]}" "$(echo "$ours / $m" | bc -l)"
done
