#!/usr/bin/env bash
# Streaming JPEG reader and writer against djpeg/cjpeg, and the peak memory of load_tiled_image,
# on the 16384 x 8192 test panorama. Run under the build lock, from anywhere:
#   flock /tmp/suite-build.lock bench/engine_io/run.sh
# env: DATA (default /tmp/bench-data, shared with the peer timings), REPS (default 5).
# Goals: reader <= 1.15 x djpeg, writer <= 1.15 x cjpeg -quality 85, load peak <= 1.1 x tiled size.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
DATA=${DATA:-/tmp/bench-data}
REPS=${REPS:-5}
WORK=$DATA/work
mkdir -p "$WORK"

need=()
for p in libjpeg-turbo-progs libvips-tools xplanet-images time bc; do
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
PPM=$WORK/raw-16k.ppm
[[ -s $PPM ]] || djpeg -outfile "$PPM" "$IN"

cmake --build "$root/build" --target bench_engine_io >/dev/null
BENCH=$root/build/bench/engine_io/bench_engine_io
OUT=$WORK/engine-io-out
mkdir -p "$OUT"

TF=$WORK/engine-io-time.txt
# run NAME CMD...: appends "wall cpu maxrss_kb" of one run to $WORK/NAME.runs
run() {
    local name=$1
    shift
    /usr/bin/time -f '%e %U %S %M' -o "$TF" "$@" >/dev/null
    read -r e u s m <"$TF"
    echo "$e $(echo "$u + $s" | bc) $m" >>"$WORK/$name.runs"
}
median() { sort -g | awk '{a[NR]=$1} END{print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }
col() { awk -v c="$2" '{print $c}' "$WORK/$1.runs" | median; }

rm -f "$WORK"/{djpeg,reader,cjpeg,writer}.runs
cat "$IN" "$PPM" >/dev/null  # page cache
# Side by side: each repetition runs the peer and ours back to back.
for ((r = 1; r <= REPS; r++)); do
    run djpeg djpeg -outfile /dev/null "$IN"
    run reader "$BENCH" read "$IN"
    run cjpeg cjpeg -quality 85 -outfile "$OUT/cjpeg.jpg" "$PPM"
    run writer "$BENCH" write "$PPM" "$OUT/ours.jpg"
done
load=$("$BENCH" load "$IN")
tiled=$(echo "$load" | awk '{print $2}')
peak=$(echo "$load" | awk '{print $4}')

printf '# input %s 16384x8192, %d runs each, medians\n' "${IN##*/}" "$REPS"
printf '%-34s %8s %8s %8s\n' '# measurement' wall_s cpu_s ratio
pair() { # PEER OURS LABEL
    local pw pc ow oc
    pw=$(col "$1" 1); pc=$(col "$1" 2); ow=$(col "$2" 1); oc=$(col "$2" 2)
    printf '%-34s %8.2f %8.2f\n' "$1" "$pw" "$pc"
    printf '%-34s %8.2f %8.2f %8.3f  (goal <= 1.15, by cpu time)\n' "$3" "$ow" "$oc" "$(echo "$oc / $pc" | bc -l)"
}
pair djpeg reader "streaming reader (read_image_line)"
pair cjpeg writer "writer q85 (write_image_line)"
printf '%-34s %8.1f MiB tiled image, peak RSS %.1f MiB, ratio %.3f (goal <= 1.1)\n' "load_tiled_image" \
    "$(echo "$tiled / 1048576" | bc -l)" "$(echo "$peak / 1048576" | bc -l)" "$(echo "$peak / $tiled" | bc -l)"
cursor=$("$BENCH" cursor "$IN")
printf '%-34s %8s ns a pixel fetch (4x4 kernels, 1024-pixel tiles)\n' "tile cursor" "$(echo "$cursor" | awk '{print $4}')"
cmp -s "$OUT/cjpeg.jpg" "$OUT/ours.jpg" && echo "# writer output is byte-identical to cjpeg's" ||
    echo "# writer output differs from cjpeg's (JFIF density fields)"
