# Shared by the benchmark scripts: peer tools, deterministic inputs, timing side by side.
# Inputs come from Debian's xplanet-images (NASA's Earth, 2048 x 1024), upscaled with Gaussian
# luminance noise (sigma 8, seed 42) to look like photo texture, saved as JPEG Q90 4:2:0.

DATA=${DATA:-/tmp/bench-data}
WORK=$DATA/work
REPS=${REPS:-3}
mkdir -p "$WORK"

bench_install_peers() {
    local need=() p
    for p in "$@"; do dpkg -s "$p" >/dev/null 2>&1 || need+=("$p"); done
    ((${#need[@]})) || return 0
    echo "# installing: ${need[*]}" >&2
    apt-get install -y -q "${need[@]}" >/dev/null 2>&1 ||
        { apt-get update -q >/dev/null && apt-get install -y -q "${need[@]}" >/dev/null; }
}

# bench_input SCALE WIDTH HEIGHT TAG -> $DATA/equirect-TAG.jpg
bench_input() {
    local scale=$1 w=$2 h=$3 tag=$4 f=$DATA/equirect-$4.jpg
    [[ -s $f ]] && return 0
    vips resize /usr/share/xplanet/images/earth.jpg "$WORK/up-$tag.ppm" "$scale"
    vips gaussnoise "$WORK/noise-$tag.pfm" "$w" "$h" --sigma 8 --mean 0 --seed 42
    vips add "$WORK/up-$tag.ppm" "$WORK/noise-$tag.pfm" "$f[Q=90,subsample-mode=on,strip]"
    rm -f "$WORK/up-$tag.ppm" "$WORK/noise-$tag.pfm"
}

median() { sort -g | awk '{a[NR]=$1} END{print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }

# time_once PREP CMD... -> "wall cpu peakKB" of one run (PREP is eval'd first, untimed)
time_once() {
    local prep=$1 tf=$WORK/time.txt
    shift
    eval "$prep"
    if ! /usr/bin/time -f '%e %U %S %M' -o "$tf" "$@" >"$WORK/last.log" 2>&1; then
        echo "FAILED: $* ($(tail -c 300 "$WORK/last.log"))" >&2
        echo "nan nan 0"
        return 0
    fi
    local e u s m
    read -r e u s m < <(tail -1 "$tf")
    echo "$e $(echo "$u + $s" | bc) $m"
}
