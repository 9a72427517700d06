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

# The libvips route to cube faces: maps built once (untimed), then decode once + six mapim.
lin() { vips linear "$1" "$2" " $3" " $4"; }
mapgen() { # W H N DIR
    local W=$1 H=$2 N=$3 d=$4 k
    mkdir -p "$d"; cd "$d"
    vips xyz xy.v "$N" "$N"
    lin xy.v ab.v "$(echo "2/$N" | bc -l)" "$(echo "1/$N - 1" | bc -l)"
    vips extract_band ab.v a.v 0; vips extract_band ab.v b.v 1
    lin b.v nb.v -1 0
    vips multiply a.v a.v a2.v; vips multiply b.v b.v b2.v; vips add a2.v b2.v q.v
    lin q.v q1.v 1 1; vips math2_const q1.v s.v pow " -0.5"
    local xs xo ys yo; xs=$(echo "$W/360" | bc -l); xo=$(echo "$W/2 - 0.5 + $W" | bc -l)
    ys=$(echo "$H/180" | bc -l); yo=$(echo "$H/2 - 0.5" | bc -l)
    vips multiply b.v s.v bs.v; vips math bs.v mlat.v asin; lin mlat.v mys.v "$ys" "$yo"
    vips math2_const a.v lon.v atan2 1
    for k in 0 1 2 3; do
        lin lon.v t.v "$xs" "$(echo "$xo + $k*$W/4" | bc -l)"; vips remainder_const t.v mx.v "$W"
        vips bandjoin "mx.v mys.v" map$k.v
    done
    vips math s.v lat.v asin
    vips math2 a.v b.v lon.v atan2; lin lon.v t.v "$xs" "$xo"; vips remainder_const t.v mx.v "$W"
    lin lat.v my.v "-$ys" "$yo"; vips bandjoin "mx.v my.v" map4.v
    vips math2 a.v nb.v lon.v atan2; lin lon.v t.v "$xs" "$xo"; vips remainder_const t.v mx.v "$W"
    lin lat.v my.v "$ys" "$yo"; vips bandjoin "mx.v my.v" map5.v
    rm -f xy.v ab.v a.v b.v nb.v a2.v b2.v q.v q1.v s.v bs.v mlat.v mys.v lon.v t.v mx.v my.v lat.v
    cd - >/dev/null
}
# mapim_cube IN MAPDIR [dzsave]: the faces (and their pyramids) into $OUT.
mapim_cube() {
    vips copy "$1" "$OUT/in.v"
    for k in 0 1 2 3 4 5; do
        vips mapim "$OUT/in.v" "$OUT/face$k.jpg[Q=85]" "$2/map$k.v" --interpolate bicubic
        [[ ${3:-} == dzsave ]] && vips dzsave "$OUT/face$k.jpg" "$OUT/pyr$k" --layout google --tile-size 512 --suffix '.jpg[Q=85]'
    done
    return 0
}
export -f mapim_cube
