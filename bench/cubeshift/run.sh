#!/usr/bin/env bash
# cubeshift against the libvips mapim route on the 16384 x 8192 test panorama, six 5215 x 5215 JPEG faces
# (quality 85) each way, side by side in one run. Run under the build lock, from anywhere:
#   flock /tmp/suite-build.lock bench/cubeshift/run.sh
# env: DATA (default /tmp/bench-data), REPS (default 3).
# Goals: wall time <= 0.35 x mapim's (its maps are built once, untimed), peak memory <= 1.2 x the panorama
# as RGBA in the page store. mapim writes 4:2:0 faces; cubeshift's default is 4:4:4, so both are shown.
# Also: the asynchronous page store, and everything on one thread (CUBESHIFT_THREADS=1).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/bench/lib.sh"

bench_install_peers libvips-tools xplanet-images time bc
bench_input 8 16384 8192 16k
IN=$DATA/equirect-16k.jpg
W=16384 H=8192
N=$(printf '%.0f' "$(echo "$W / (4*a(1))" | bc -l)")
MAPS=$WORK/maps-16k
if [[ ! -s $MAPS/map5.v ]]; then
    t0=$SECONDS
    mapgen "$W" "$H" "$N" "$MAPS"
    echo "# mapim maps built in $((SECONDS - t0)) s (not timed)"
fi

cmake --build "$root/build" --target cubeshift_program >/dev/null
CUBESHIFT=$root/build/app/Command/cubeshift
OUT=$WORK/cubeshift-out
export OUT
fresh="rm -rf $OUT; mkdir -p $OUT"

# The routes, by name; each repetition runs every route once, in this order.
names=(mapim cs420 async420 one420 cs444)
declare -A cmd=(
    [mapim]="mapim_cube $IN $MAPS"
    [cs420]="$CUBESHIFT cube $IN $OUT/f.jpg -jpegsubsamp=420 -q"
    [cs444]="$CUBESHIFT cube $IN $OUT/f.jpg -q"
    [async420]="$CUBESHIFT cube $IN $OUT/f.jpg -jpegsubsamp=420 -asyncvmem -q"
    [one420]="CUBESHIFT_THREADS=1 $CUBESHIFT cube $IN $OUT/f.jpg -jpegsubsamp=420 -q"
)
declare -A label=(
    [mapim]="vips mapim x6 (4:2:0)"
    [cs420]="cubeshift cube -jpegsubsamp=420"
    [cs444]="cubeshift cube (its default 4:4:4)"
    [async420]="  the same, -asyncvmem"
    [one420]="  the same, one thread"
)
declare -A walls cpus peaks
cat "$IN" >/dev/null # page cache
for ((r = 1; r <= REPS; r++)); do
    for n in "${names[@]}"; do
        read -r e c m < <(time_once "$fresh" bash -c "${cmd[$n]}")
        walls[$n]+="$e"$'\n'
        cpus[$n]+="$c"$'\n'
        ((m > ${peaks[$n]:-0})) && peaks[$n]=$m
    done
done

rgba_kb=$((W * H * 4 / 1024))
mapim_wall=$(printf %s "${walls[mapim]}" | median)
printf '# input %s %dx%d, faces 6 x %dx%d JPEG q85, %d runs of each, medians; rgba = %d MiB\n' \
    "${IN##*/}" "$W" "$H" "$N" "$N" "$REPS" $((rgba_kb / 1024))
printf '%-34s %7s %7s %8s %10s %9s\n' '# route' wall_s cpu_s peak_MiB wall/mapim peak/rgba
for n in "${names[@]}"; do
    w=$(printf %s "${walls[$n]}" | median)
    c=$(printf %s "${cpus[$n]}" | median)
    p=${peaks[$n]}
    printf '%-34s %7.2f %7.2f %8.1f %10.3f %9.3f\n' "${label[$n]}" "$w" "$c" "$(echo "$p / 1024" | bc -l)" \
        "$(echo "$w / $mapim_wall" | bc -l)" "$(echo "$p / $rgba_kb" | bc -l)"
done
printf '# goals: cubeshift wall/mapim <= 0.35, peak/rgba <= 1.2\n'
rm -rf "$OUT"
