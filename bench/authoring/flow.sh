#!/usr/bin/env bash
# One side of bench/run's authoring pair on three panoramas, outputs below OUT:
#   flow.sh ours APP OUT PANO...   orbisto-cli: a new project, the import, "层分处理", publishing
#   flow.sh tools APP OUT PANO...  the same tool runs alone: cubeshift cube and tilemill
#                                  tpl_multires.config on the six faces, for each panorama
set -euo pipefail
side=$1 app=$2 out=$3
shift 3
case $side in
    ours)
        cli=$app/orbisto-cli
        project=$("$cli" create-project flow --parent "$out")
        group=$("$cli" groups "$project" | head -n 1 | cut -f 1)
        "$cli" import "$project" "$group" "$@" >/dev/null
        "$cli" multires "$project" "$group" >/dev/null
        mkdir -p "$out/published"
        "$cli" publish "$project" "$out/published" >/dev/null 2>&1
        ;;
    tools)
        i=0
        for pano in "$@"; do
            i=$((i + 1))
            mkdir -p "$out/s$i/cube"
            "$app/Command/cubeshift" cube "$pano" "$out/s$i/cube/cube" >/dev/null
            faces=()
            for f in l f r b u d; do faces+=("$out/s$i/cube/cube_$f.jpg"); done
            "$app/Command/tilemill" tpl_multires.config "${faces[@]}" >/dev/null
        done
        ;;
    *) echo "usage: $0 ours|tools APP OUT PANO..." >&2; exit 2 ;;
esac
