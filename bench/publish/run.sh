#!/usr/bin/env bash
# Publishing a tour of two 16384 x 8192 scenes with their multi-resolution tiles, side by side with
# `cp -r` of the same project folder, alternating runs:
#   bench/publish/run.sh
# env: DATA (inputs and scratch, default /tmp/bench-data), REPS (runs of each side, default 5).
# "orbisto-cli publish" and "window publish" (the main window's code path on the offscreen
# platform: gauge, status text and event processing per file; wall time of the publish itself,
# CPU of the whole process) against `cp -r`; medians, ours / cp of the median wall time.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
REPS=${REPS:-5}
. "$root/bench/lib.sh"

bench_install_peers libvips-tools xplanet-images time bc
"$root/scripts/setup" >/dev/null
APP=$root/build/app
CLI=$APP/orbisto-cli
WINDOW=$root/build/bench/publish_window
bench_input 8 16384 8192 16k
IN=$DATA/equirect-16k.jpg

# The project: two scenes made as the import and "层分处理" make them (faces by cubeshift, tiles,
# multires.xml and preview.jpg by tilemill with the shipped tpl_multires.config; TILESIZE=512 makes
# smaller tiles, and more of them). Kept between runs.
TILESIZE=${TILESIZE:-}
PRJ=$WORK/publish${TILESIZE}/bench-tour/
if [[ ! -e $WORK/publish${TILESIZE}/done ]]; then
    rm -rf "$WORK/publish${TILESIZE}"
    mkdir -p "$WORK/publish${TILESIZE}"
    "$CLI" create-project bench-tour --parent "$WORK/publish${TILESIZE}" >/dev/null
    G=$("$CLI" groups "$PRJ" | cut -f1)
    config=$APP/Command/tpl_multires.config
    if [[ -n $TILESIZE ]]; then
        config=$APP/Command/bench_multires.config
        { cat "$APP/Command/tpl_multires.config"; echo "tilesize=$TILESIZE"; } >"$config"
    fi
    for S in S20260101000001 S20260101000002; do
        d=$PRJ/scene/$G/$S
        mkdir -p "$d/cube"
        "$APP/Command/cubeshift" cube "$IN" "$d/cube/cube" >/dev/null
        (cd "$APP/Command" && ./tilemill "$config" "$d"/cube/cube_{l,f,r,b,u,d}.jpg >/dev/null)
    done
    [[ -z $TILESIZE ]] || rm -f "$config"
    touch "$WORK/publish${TILESIZE}/done"
fi
FILES=$(find "$PRJ" -type f | wc -l)
MB=$(du -sm "$PRJ" | cut -f1)
echo "# project: $FILES files, $MB MB (two 16k scenes: cube faces, tiles${TILESIZE:+ of $TILESIZE px}, preview)"

OUT=$WORK/publish-out
fresh="rm -rf $OUT; mkdir -p $OUT; sync"
pair() { # NAME "OURS CMD" [inner]: inner takes the publish seconds the program reports itself
    local ow='' oc='' pw='' pc='' r e c m
    for ((r = 1; r <= REPS; r++)); do
        read -r e c m < <(time_once "$fresh" bash -c "$2")
        [[ ${3:-} == inner ]] && e=$(awk '$1 == "publish_s" {print $2}' "$WORK/last.log")
        ow+="$e"$'\n'; oc+="$c"$'\n'
        read -r e c m < <(time_once "$fresh" cp -r "$PRJ" "$OUT/bench-tour")
        pw+="$e"$'\n'; pc+="$c"$'\n'
    done
    local owm pwm
    owm=$(printf %s "$ow" | median); pwm=$(printf %s "$pw" | median)
    printf '%-22s %7.2f %7.2f | %-8s %7.2f %7.2f | %6.2f\n' "$1" "$owm" "$(printf %s "$oc" | median)" \
        "cp -r" "$pwm" "$(printf %s "$pc" | median)" "$(echo "$owm / $pwm" | bc -l)"
}
startup=''
for ((r = 1; r <= REPS; r++)); do read -r e c m < <(time_once : "$CLI" help); startup+="$e"$'\n'; done
echo "# orbisto-cli starting and ending alone (help): $(printf %s "$startup" | median) s of its wall time"
printf '%-22s %7s %7s | %-8s %7s %7s | %6s\n' "# ours" wall_s cpu_s peer wall_s cpu_s ratio
pair "orbisto-cli publish" "$CLI publish $PRJ $OUT >/dev/null"
pair "window publish" "QT_QPA_PLATFORM=offscreen $WINDOW $APP/ $PRJ $OUT" inner
