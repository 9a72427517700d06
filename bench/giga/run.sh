#!/usr/bin/env bash
# The tools at the sizes of robotic-head panoramas, beside their 16k runs, in one table:
#   bench/giga/run.sh            (also: bench/run giga)
# env: DATA (default /tmp/bench-data), REPS (runs of each 16k side, default 3), GREPS (runs of each
# larger side, default 1), SIZES (default "16k 32k 2g"), FORMATS (default "jpg tif"),
# BUDGET_MB (the small page-store budget of the identity lines, default 1024),
# BASE_APP (an application folder, e.g. of an earlier build: its outputs must be the same bytes).
# Inputs, made once under $DATA: 32768 x 16384 (0.5 GP) as JPEG and as BigTIFF with the same pixels;
# 2.1 GP as a 65500 x 32750 JPEG (the format's limit) and a 65536 x 32768 BigTIFF.
# Columns: wall and CPU seconds (medians), peak RSS, MB written to swap files (the page store's own
# count), the peer's wall, CPU and RSS, ours / peer of the wall times, and our wall and CPU seconds per
# pixel over those of the same line at 16k. Every run of ours must leave no swap file (TMPDIR is a
# folder of its own) and no temporary cube face; the identity lines run again with PAGESTORE_MB set and
# compare every output byte; the interrupt lines stop a run with SIGINT while it has swap files or
# temporary faces and check that none remain.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/bench/lib.sh"
GREPS=${GREPS:-1}
SIZES=${SIZES:-16k 32k 2g}
FORMATS=${FORMATS:-jpg tif}
BUDGET_MB=${BUDGET_MB:-1024}

bench_install_peers libvips-tools libjpeg-turbo-progs xplanet-images time bc
"$root/scripts/setup" >/dev/null
APP=$root/build/app
OUT=$WORK/giga-out
SWAP=$WORK/giga-swap
export OUT

# giga_input W H TAG [jpg|tif|both]: $DATA/equirect-TAG.{jpg,tif}, the TIFF with the JPEG's pixels
# when both are made, as bench_input makes its panoramas (Earth upscaled, noise of sigma 8).
giga_input() {
    local w=$1 h=$2 tag=$3 kinds=${4:-both} up=$WORK/up-$3.v noise=$WORK/noise-$3.v
    local jpg=$DATA/equirect-$tag.jpg tif=$DATA/equirect-$tag.tif
    [[ ($kinds == tif || -s $jpg) && ($kinds == jpg || -s $tif) ]] && return 0
    vips resize /usr/share/xplanet/images/earth.jpg "$up" "$(echo "$w / 2048" | bc -l)"
    vips gaussnoise "$noise" "$w" "$h" --sigma 8 --mean 0 --seed 42
    if [[ $kinds == tif ]]; then
        vips add "$up" "$noise" "$WORK/sum-$tag.v"
        vips cast "$WORK/sum-$tag.v" "$tif[bigtiff]" uchar
        rm -f "$WORK/sum-$tag.v"
    else
        vips add "$up" "$noise" "$jpg[Q=90,subsample-mode=on,strip]"
        [[ $kinds == both ]] && vips copy "$jpg" "$tif[bigtiff]"
    fi
    rm -f "$up" "$noise"
}
bench_input 8 16384 8192 16k
[[ " $SIZES " == *" 32k "* ]] && giga_input 32768 16384 32k
if [[ " $SIZES " == *" 2g "* ]]; then
    giga_input 65500 32750 2g jpg
    giga_input 65536 32768 2g tif
fi
input_of() { # SIZE FORMAT
    if [[ $1 == 16k ]]; then echo "$DATA/equirect-16k.jpg"; else echo "$DATA/equirect-$1.$2"; fi
}

printf 'converttocube=false\ntilesize=512\njpegquality=85\nxml=false\nhtml=false\ncopyswf=false\nhtml5=false\n' \
    >"$WORK/giga-pyramid.config"
printf 'xml=false\nhtml=false\ncopyswf=false\nhtml5=false\ntempcubename=%s/cube\n' "$OUT" >"$WORK/giga-defaults.config"
for c in pyramid defaults; do
    printf 'tilepath=%s/t/l%%Al[_c]_%%Av_%%Ah.jpg\npreviewpath=%s/t/preview.jpg\n' "$OUT" "$OUT" >>"$WORK/giga-$c.config"
done
ours_cmd() { # KIND INPUT [APP]
    local app=${3:-$APP}
    case $1 in
        pyramid) echo "$app/Command/tilemill $WORK/giga-pyramid.config $2 -q" ;;
        cube) echo "$app/Command/cubeshift cube $2 $OUT/face.jpg -jpegquality=85 -jpegsubsamp=420 -q" ;;
        defaults) echo "$app/Command/tilemill $WORK/giga-defaults.config $2 -q" ;;
    esac
}
dzsave_cmd() { echo "vips dzsave $1 $OUT/p --layout google --tile-size 512 --suffix '.jpg[Q=85]'"; }

# Every output file of the last run with its SHA-256, one line each.
out_sums() { (cd "$OUT" && find . -type f -print0 | LC_ALL=C sort -z | xargs -0 -r sha256sum); }
clean_run="rm -rf $OUT $SWAP; mkdir -p $OUT $SWAP"
# What a run of ours may not leave: swap files, temporary faces.
leftovers() { find "$SWAP" -type f | head -3; find "$OUT" -maxdepth 1 -name 'cube_?.trw' | head -3; }

# ours_once KIND INPUT [ENV...] -> "wall cpu peakKB swapbytes", sums in $WORK/giga-sums.txt
ours_once() {
    local kind=$1 in=$2 e c m s left
    shift 2
    read -r e c m < <(time_once "$clean_run" env TMPDIR="$SWAP" PAGESTORE_STATS=1 "$@" bash -c "$(ours_cmd "$kind" "$in")")
    s=$(sed -n 's/^pagestore: swapped out [0-9]* blocks (\([0-9]*\) bytes).*/\1/p' "$WORK/last.log" | tail -1)
    left=$(leftovers)
    [[ -z $left ]] || echo "LEFT BEHIND after $kind $in: $left" >&2
    out_sums >"$WORK/giga-sums.txt"
    echo "$e $c $m ${s:-0}"
}
peer_once() { # CMD -> "wall cpu peakKB"
    time_once "$clean_run" bash -c "$1"
}

printf '%-26s %7s %7s %7s %7s | %-20s %7s %7s %7s | %6s %6s %6s\n' "# ours" wall_s cpu_s rss_MB swap_MB "peer" \
    wall_s cpu_s rss_MB ratio px_w px_c
declare -A per_px_wall per_px_cpu
pixels_of() { vipsheader -f width "$1" | { read -r w; echo "$w * $(vipsheader -f height "$1")" | bc; }; }

# line LABEL KIND SIZE FORMAT PEERLABEL PEERCMD
line() {
    local label=$1 kind=$2 size=$3 fmt=$4 pn=$5 pc=$6 in reps r e c m s ow='' oc='' om=0 os=0 pw='' pcs='' pm=0
    in=$(input_of "$size" "$fmt")
    reps=$([[ $size == 16k ]] && echo "$REPS" || echo "$GREPS")
    for ((r = 1; r <= reps; r++)); do
        read -r e c m s < <(ours_once "$kind" "$in")
        ow+="$e"$'\n'; oc+="$c"$'\n'; ((m > om)) && om=$m; ((s > os)) && os=$s
        if [[ -n $pc ]]; then
            read -r e c m < <(peer_once "$pc")
            pw+="$e"$'\n'; pcs+="$c"$'\n'; ((m > pm)) && pm=$m
        fi
    done
    local owm ocm px key=$kind-$fmt
    owm=$(printf %s "$ow" | median); ocm=$(printf %s "$oc" | median)
    px=$(pixels_of "$in")
    [[ $size == 16k ]] && { per_px_wall[$kind]=$(echo "$owm / $px" | bc -l); per_px_cpu[$kind]=$(echo "$ocm / $px" | bc -l); }
    local pxw=- pxc=- ratio=- pwm=- pcm=- pmm=-
    if [[ -n ${per_px_wall[$kind]:-} ]]; then
        pxw=$(printf '%.2f' "$(echo "$owm / $px / ${per_px_wall[$kind]}" | bc -l)")
        pxc=$(printf '%.2f' "$(echo "$ocm / $px / ${per_px_cpu[$kind]}" | bc -l)")
    fi
    if [[ -n $pc ]]; then
        pwm=$(printf '%.2f' "$(printf %s "$pw" | median)"); pcm=$(printf '%.2f' "$(printf %s "$pcs" | median)")
        pmm=$(printf '%.0f' "$(echo "$pm/1024" | bc -l)"); ratio=$(printf '%.2f' "$(echo "$owm / $pwm" | bc -l)")
    fi
    printf '%-26s %7.2f %7.2f %7.0f %7.0f | %-20s %7s %7s %7s | %6s %6s %6s\n' "$label" "$owm" "$ocm" \
        "$(echo "$om/1024" | bc -l)" "$(echo "$os/1048576" | bc -l)" "$pn" "$pwm" "$pcm" "$pmm" "$ratio" "$pxw" "$pxc"
    cp "$WORK/giga-sums.txt" "$WORK/giga-sums-$kind-$size-$fmt.txt"
    if [[ -n ${BASE_APP:-} ]]; then
        time_once "$clean_run" bash -c "$(ours_cmd "$kind" "$in" "$BASE_APP")" >/dev/null
        out_sums >"$WORK/giga-sums-base.txt"
        cmp -s "$WORK/giga-sums-base.txt" "$WORK/giga-sums.txt" && echo "#   same bytes as $BASE_APP" ||
            echo "#   DIFFERENT from $BASE_APP (diff $WORK/giga-sums-base.txt $WORK/giga-sums.txt)"
    fi
}

# identity KIND SIZE FORMAT: the same run with a small page-store budget, every output byte compared.
identity() {
    local kind=$1 size=$2 fmt=$3 in e c m s verdict
    in=$(input_of "$size" "$fmt")
    read -r e c m s < <(ours_once "$kind" "$in" PAGESTORE_MB="$BUDGET_MB")
    cmp -s "$WORK/giga-sums.txt" "$WORK/giga-sums-$kind-$size-$fmt.txt" && verdict="same bytes" || verdict="DIFFERENT"
    printf '%-26s %7.2f %7.2f %7.0f %7.0f | %s as with the default budget\n' "  $kind $size, ${BUDGET_MB} MB" "$e" "$c" \
        "$(echo "$m/1024" | bc -l)" "$(echo "$s/1048576" | bc -l)" "$verdict"
}

# interrupt KIND SIZE FORMAT WHAT: SIGINT once WHAT (swap or faces) exists, then nothing may be left.
interrupt() {
    local kind=$1 in pid n=0 left
    in=$(input_of "$2" "$3")
    eval "$clean_run"
    TMPDIR=$SWAP bash -c "exec $(ours_cmd "$kind" "$in")" >/dev/null 2>&1 &
    pid=$!
    while ((n++ < 6000)); do
        case $4 in
            swap) [[ -n $(find "$SWAP" -name '*.swap' | head -1) ]] && break ;;
            faces) [[ -n $(find "$OUT" -maxdepth 1 -name 'cube_?.trw' | head -1) && -z $(find "$SWAP" -name '*.swap' | head -1) ]] && break ;;
        esac
        sleep 0.05
    done
    kill -INT "$pid" 2>/dev/null || true
    wait "$pid" || true
    left=$(leftovers)
    printf '%-26s %s\n' "  $kind $2, SIGINT ($4)" "$([[ -z $left ]] && echo "nothing left behind" || echo "LEFT: $left")"
}

for size in $SIZES; do
    [[ $size == 16k ]] && fmts=jpg || fmts=$FORMATS
    for fmt in $fmts; do
        in=$(input_of "$size" "$fmt")
        cat "$in" >/dev/null
        tag="$size $fmt"
        [[ $size == 16k ]] && tag=16k
        line "pyramid $tag" pyramid "$size" "$fmt" "vips dzsave" "$(dzsave_cmd "$in")"
        peer=''
        if [[ $size == 16k || ($size == 32k && $fmt == jpg) ]]; then
            W=$(vipsheader -f width "$in"); H=$(vipsheader -f height "$in")
            N=$(printf '%.0f' "$(echo "$W / (4*a(1))" | bc -l)")
            [[ -s $WORK/maps-$size/map5.v ]] || mapgen "$W" "$H" "$N" "$WORK/maps-$size"
            peer="mapim_cube $in $WORK/maps-$size"
        fi
        line "cube $tag" cube "$size" "$fmt" "${peer:+vips mapim x6}" "$peer"
        if [[ $size == 16k ]]; then
            line "defaults $tag" defaults "$size" "$fmt" "mapim + dzsave x6" "mapim_cube $in $WORK/maps-16k dzsave"
        else
            line "defaults $tag" defaults "$size" "$fmt" "vips dzsave" "$(dzsave_cmd "$in")"
        fi
        if [[ $size != 16k ]]; then
            identity cube "$size" "$fmt"
            identity defaults "$size" "$fmt"
        fi
    done
done
last=${SIZES##* }
if [[ $last != 16k ]]; then
    interrupt cube "$last" jpg swap
    interrupt defaults "$last" jpg swap
    interrupt defaults "$last" jpg faces
fi
rm -rf "$OUT" "$SWAP"
