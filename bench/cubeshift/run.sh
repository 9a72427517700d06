#!/usr/bin/env bash
# cubeshift against the libvips mapim route on the 16384 x 8192 test panorama: six 5215 x 5215 JPEG faces
# (quality 85) each way, side by side in one run. Run under the build lock, from anywhere:
#   flock /tmp/suite-build.lock bench/cubeshift/run.sh
# env: DATA (default /tmp/bench-data, shared with the peer timings), REPS (default 3).
# Goals: wall time <= 0.35 x mapim's (its maps are built once, before timing), peak memory <= 1.2 x the
# panorama as RGBA in the page store. Also reports the asynchronous page store and one thread.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
DATA=${DATA:-/tmp/bench-data}
REPS=${REPS:-3}
WORK=$DATA/work
OUT=$WORK/cubeshift-out
mkdir -p "$WORK" "$OUT"

need=()
for p in libvips-tools xplanet-images time bc; do
    dpkg -s "$p" >/dev/null 2>&1 || need+=("$p")
done
if ((${#need[@]})); then
    echo "# installing: ${need[*]}" >&2
    apt-get install -y -q "${need[@]}" >/dev/null 2>&1 ||
        { apt-get update -q >/dev/null && apt-get install -y -q "${need[@]}" >/dev/null; }
fi

# The input exactly as the peer timings make it: earth.jpg x 8 with Gaussian noise, JPEG Q90 4:2:0.
IN=$DATA/equirect-16k.jpg
if [[ ! -s $IN ]]; then
    vips resize /usr/share/xplanet/images/earth.jpg "$WORK/up-16k.ppm" 8
    vips gaussnoise "$WORK/noise-16k.pfm" 16384 8192 --sigma 8 --mean 0 --seed 42
    vips add "$WORK/up-16k.ppm" "$WORK/noise-16k.pfm" "$IN[Q=90,subsample-mode=on,strip]"
    rm -f "$WORK/up-16k.ppm" "$WORK/noise-16k.pfm"
fi
W=16384 H=8192
N=$(printf '%.0f' "$(echo "$W / (4*a(1))" | bc -l)")

# The mapim maps, built once as the peer timings build them (angles in degrees; untimed).
lin() { vips linear "$1" "$2" " $3" " $4"; }
mapgen() { # W H N DIR
    local W=$1 H=$2 N=$3 d=$4 k
    mkdir -p "$d"
    (
        cd "$d"
        vips xyz xy.v "$N" "$N"
        lin xy.v ab.v "$(echo "2/$N" | bc -l)" "$(echo "1/$N - 1" | bc -l)"
        vips extract_band ab.v a.v 0
        vips extract_band ab.v b.v 1
        lin b.v nb.v -1 0
        vips multiply a.v a.v a2.v
        vips multiply b.v b.v b2.v
        vips add a2.v b2.v q.v
        lin q.v q1.v 1 1
        vips math2_const q1.v s.v pow " -0.5"
        local xs xo ys yo
        xs=$(echo "$W/360" | bc -l)
        xo=$(echo "$W/2 - 0.5 + $W" | bc -l)
        ys=$(echo "$H/180" | bc -l)
        yo=$(echo "$H/2 - 0.5" | bc -l)
        vips multiply b.v s.v bs.v
        vips math bs.v mlat.v asin
        lin mlat.v mys.v "$ys" "$yo"
        vips math2_const a.v lon.v atan2 1
        for k in 0 1 2 3; do
            lin lon.v t.v "$xs" "$(echo "$xo + $k*$W/4" | bc -l)"
            vips remainder_const t.v mx.v "$W"
            vips bandjoin "mx.v mys.v" map$k.v
        done
        vips math s.v lat.v asin
        vips math2 a.v b.v lon.v atan2
        lin lon.v t.v "$xs" "$xo"
        vips remainder_const t.v mx.v "$W"
        lin lat.v my.v "-$ys" "$yo"
        vips bandjoin "mx.v my.v" map4.v
        vips math2 a.v nb.v lon.v atan2
        lin lon.v t.v "$xs" "$xo"
        vips remainder_const t.v mx.v "$W"
        lin lat.v my.v "$ys" "$yo"
        vips bandjoin "mx.v my.v" map5.v
        rm -f xy.v ab.v a.v b.v nb.v a2.v b2.v q.v q1.v s.v bs.v mlat.v mys.v lon.v t.v mx.v my.v lat.v
    )
}
MAPS=$WORK/maps-16k
if [[ ! -s $MAPS/map5.v ]]; then
    t0=$SECONDS
    mapgen "$W" "$H" "$N" "$MAPS"
    echo "# mapim maps built in $((SECONDS - t0)) s (not timed)"
fi
mapim_cube() { # IN MAPDIR OUT
    vips copy "$1" "$3/in.v"
    for k in 0 1 2 3 4 5; do vips mapim "$3/in.v" "$3/face$k.jpg[Q=85]" "$2/map$k.v" --interpolate bicubic; done
}
export -f mapim_cube

cmake --build "$root/build" --target cubeshift_program >/dev/null
CUBESHIFT=$root/build/app/Command/cubeshift

TF=$WORK/cubeshift-time.txt
rm -f "$WORK"/cs-*.runs
# run NAME CMD...: appends "wall cpu maxrss_kb" of one run to $WORK/cs-NAME.runs
run() {
    local name=$1
    shift
    rm -rf "$OUT" && mkdir -p "$OUT"
    /usr/bin/time -f '%e %U %S %M' -o "$TF" "$@" >/dev/null
    read -r e u s m <"$TF"
    echo "$e $(echo "$u + $s" | bc) $m" >>"$WORK/cs-$name.runs"
}
median() { sort -g | awk '{a[NR]=$1} END{print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }
col() { awk -v c="$2" '{print $c}' "$WORK/cs-$1.runs" | median; }
peak() { awk '{print $3}' "$WORK/cs-$1.runs" | sort -g | tail -1; }

cat "$IN" >/dev/null # page cache
# Side by side: each repetition runs the peer and ours back to back.
for ((r = 1; r <= REPS; r++)); do
    run mapim bash -c 'mapim_cube "$1" "$2" "$3"' _ "$IN" "$MAPS" "$OUT"
    run cubeshift "$CUBESHIFT" cube "$IN" "$OUT/f" -q
    run asyncvmem "$CUBESHIFT" cube "$IN" "$OUT/f" -q -asyncvmem
done
# One thread, once: what the second core buys.
run onethread env CUBESHIFT_THREADS=1 "$CUBESHIFT" cube "$IN" "$OUT/f" -q

rgba=$((W * H * 4))
printf '# input %s %dx%d, faces 6 x %dx%d JPEG q85, %d runs each (one thread: 1 run), medians\n' \
    "${IN##*/}" "$W" "$H" "$N" "$N" "$REPS"
printf '%-28s %8s %8s %9s %8s %10s\n' '# route' wall_s cpu_s peak_MiB wall/mapim peak/rgba
mw=$(col mapim 1)
line() { # NAME LABEL
    local w c p
    w=$(col "$1" 1)
    c=$(col "$1" 2)
    p=$(peak "$1")
    printf '%-28s %8.2f %8.2f %9.1f %8.3f %10.3f\n' "$2" "$w" "$c" "$(echo "$p / 1024" | bc -l)" \
        "$(echo "$w / $mw" | bc -l)" "$(echo "$p * 1024 / $rgba" | bc -l)"
}
line mapim "vips mapim (maps prebuilt)"
line cubeshift "cubeshift cube"
line asyncvmem "cubeshift cube -asyncvmem"
line onethread "cubeshift cube, one thread"
printf '# goals: cubeshift wall/mapim <= 0.35, peak/rgba <= 1.2 (rgba = %.1f MiB)\n' "$(echo "$rgba / 1048576" | bc -l)"
