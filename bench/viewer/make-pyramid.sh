#!/usr/bin/env bash
# make-pyramid.sh OUT: a cube tile pyramid equivalent to what the tiler makes of a 16384 x 8192
# sphere: six 5215 px faces, levels 5215, 2608, 1304 and 652 px cut into 652 px tiles (smaller
# edge tiles), named l<level>_<side>_<row>_<col>.jpg, a 256 px cube-strip preview and pano.xml.
# The faces are upscaled crops of NASA's earth.jpg (Debian package xplanet-images), JPEG Q85.
set -euo pipefail
OUT=${1:?usage: make-pyramid.sh OUT}
SRC=/usr/share/xplanet/images/earth.jpg
need=()
for p in libvips-tools xplanet-images; do dpkg -s "$p" >/dev/null 2>&1 || need+=("$p"); done
if ((${#need[@]})); then
    apt-get install -y -q "${need[@]}" >/dev/null 2>&1 || { apt-get update -q >/dev/null && apt-get install -y -q "${need[@]}" >/dev/null; }
fi
[[ -s $OUT/pano.xml ]] && exit 0
mkdir -p "$OUT/pano.tiles"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
T=652
sizes=(5215 2608 1304 652)
sides=(l f r b u d)
for i in "${!sides[@]}"; do
    s=${sides[$i]}
    # Six different 512 x 512 crops of the 2048 x 1024 picture, upscaled to the face size.
    left=$(( (i % 4) * 512 )); top=$(( i < 4 ? 256 : (i == 4 ? 0 : 512) ))
    vips extract_area "$SRC" "$work/crop.v" "$left" "$top" 512 512
    for k in "${!sizes[@]}"; do
        n=${sizes[$k]}; level=$(( ${#sizes[@]} - k ))
        vips resize "$work/crop.v" "$work/face.v" "$(echo "$n / 512" | bc -l)" --kernel lanczos3
        vips crop "$work/face.v" "$work/face2.v" 0 0 "$n" "$n"
        rm -rf "$work/dz" "$work/dz_files" "$work/dz.dzi"
        vips dzsave "$work/face2.v" "$work/dz" --tile-size $T --overlap 0 --depth one --suffix '.jpg[Q=85]'
        for f in "$work"/dz_files/0/*.jpg; do
            b=${f##*/}; b=${b%.jpg}; x=${b%_*}; y=${b#*_}
            mv "$f" "$(printf '%s/pano.tiles/l%d_%s_%02d_%02d.jpg' "$OUT" "$level" "$s" $((y + 1)) $((x + 1)))"
        done
        [[ $n == 652 ]] && vips resize "$work/face2.v" "$work/pv_$i.png" "$(echo "256 / 652" | bc -l)"
    done
done
vips arrayjoin "$work/pv_0.png $work/pv_1.png $work/pv_2.png $work/pv_3.png $work/pv_4.png $work/pv_5.png" "$OUT/pano.tiles/preview.jpg[Q=85]" --across 1
levels=""
for k in "${!sizes[@]}"; do
    n=${sizes[$k]}; level=$(( ${#sizes[@]} - k ))
    levels+=$(printf '\t\t<level tiledimagewidth="%d" tiledimageheight="%d">\n\t\t\t<cube url="pano.tiles/l%d_%%s_%%0v_%%0h.jpg" />\n\t\t</level>\n' "$n" "$n" "$level")
done
cat >"$OUT/pano.xml" <<XML
<?xml version="1.0" encoding="utf-8"?>
<spheon>
	<view hlookat="0" vlookat="0" fov="90" />
	<ide loadstate="" />
	<events onxmlcomplete='set(ide.loadstate,"Loading");' onloadcomplete="set(ide.loadstate,'OK'); js(spheonSharp());" />
	<preview url="pano.tiles/preview.jpg" />
	<image type="CUBE" multires="true" tilesize="$T" progressive="false">
$levels
	</image>
</spheon>
XML
echo "pyramid: $(ls "$OUT/pano.tiles" | wc -l) files, $(du -sh "$OUT" | cut -f1)"
