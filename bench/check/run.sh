#!/usr/bin/env bash
# The tour check of 50 scenes with 16k multi-resolution pyramids (about 20,000 tiles), and a
# multi-resolution run over the same 50 scenes when nothing changed (every scene skipped):
#   bench/check/run.sh
# env: DATA (inputs and scratch, default /tmp/bench-data), REPS (runs of each, default 5).
# One 16384 x 8192 scene is imported and processed as the window does it (cubeshift, tilemill with
# tpl_multires.config); the other 49 are hard-linked copies of its folder, listed in the group's
# index. Medians of wall time, CPU time and peak memory; cold runs after dropping the page cache
# when that is allowed.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
REPS=${REPS:-5}
. "$root/bench/lib.sh"

bench_install_peers libvips-tools xplanet-images time bc
APP=$root/build/app
CLI=$APP/orbisto-cli
[[ -x $CLI ]] || "$root/scripts/setup" >/dev/null
bench_input 8 16384 8192 16k
IN=$DATA/equirect-16k.jpg

BASE=$WORK/check
PRJ=$BASE/bench-tour/
if [[ ! -e $BASE/done ]]; then
    rm -rf "$BASE"
    mkdir -p "$BASE"
    "$CLI" create-project bench-tour --parent "$BASE" >/dev/null
    "$CLI" import "$PRJ" 默认分组 "$IN" >/dev/null
    G=$("$CLI" groups "$PRJ" | cut -f1)
    "$CLI" multires "$PRJ" "$G" >/dev/null
    first=$("$CLI" scenes "$PRJ" "$G" | cut -f3)
    index=$PRJ/scene/$G/GroupScenes.xml
    {
        echo '<?xml version="1.0" encoding="utf-8"?>'
        echo "<GroupScenes><Group name=\"$G\" DefaultScene=\"$first\"><Scenes>"
        for i in $(seq 1 50); do
            S=$first
            if ((i > 1)); then
                S=S2026010100$(printf %04d "$i")
                cp -al "$PRJ/scene/$G/$first" "$PRJ/scene/$G/$S"
            fi
            echo "<sceneitem order=\"$i\" name=\"$S\" title=\"场景 $i\" gps_lon=\"\" gps_lat=\"\" picmap_url=\"\" picmap_x=\"0\" picmap_y=\"0\" />"
        done
        echo "</Scenes></Group></GroupScenes>"
    } >"$index"
    "$CLI" rebuild-lists "$PRJ"
    touch "$BASE/done"
fi
G=$("$CLI" groups "$PRJ" | cut -f1)
TILES=$(find "$PRJ/scene" -path '*/tiles/*' -type f | wc -l)
echo "# project: 50 scenes of a 16384 x 8192 panorama, $TILES tiles"

cold() { sync; echo 3 >/proc/sys/vm/drop_caches 2>/dev/null || true; }
measure() { # NAME PREP CMD...
    local name=$1 prep=$2 w=() c=() m=() line
    shift 2
    for _ in $(seq "$REPS"); do
        read -r -a line < <(time_once "$prep" "$@")
        w+=("${line[0]}"); c+=("${line[1]}"); m+=("${line[2]}")
    done
    printf '%-34s wall %6.3f s   cpu %6.3f s   peak %6.1f MB\n' "$name" \
        "$(printf '%s\n' "${w[@]}" | median)" "$(printf '%s\n' "${c[@]}" | median)" \
        "$(echo "$(printf '%s\n' "${m[@]}" | median) / 1024" | bc -l)"
}

# check exits 1 on errors; the bench tour has none, and "|| true" would hide a failure of the run.
"$CLI" check "$PRJ" >"$WORK/check.txt" || { tail -5 "$WORK/check.txt"; exit 1; }
tail -1 "$WORK/check.txt"
measure "check, warm" ":" "$CLI" check "$PRJ"
measure "check, cold cache" "cold" "$CLI" check "$PRJ"
measure "multires, 50 unchanged, warm" ":" "$CLI" multires "$PRJ" "$G"
measure "multires, 50 unchanged, cold" "cold" "$CLI" multires "$PRJ" "$G"
