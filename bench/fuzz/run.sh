#!/usr/bin/env bash
# Runs one fuzz target until it has used CPU_SECONDS of processor time (default 600), at the lowest
# priority, keeping its corpus in build-fuzz/corpus/<target>. Usage: run.sh <target> [cpu seconds]
# CHUNK=<seconds> stops after that much CPU time; the next call goes on where it stopped (the time
# used so far is kept in build-fuzz/cpu-<target>.txt; remove it to start the count again).
#   targets: jpeg tiff psd trw imagesize tiledload (image readers),
#            tour tourgroups groupscenes scene skin publicresource (project documents),
#            archive (unpacking archives), config (the tiler's configuration reader)
# Crashes are written to build-fuzz/crashes/<target>/. Prints the CPU time used and the corpus size.
# Targets may run side by side (each keeps its own files).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root/build-fuzz"
target=$1
budget=${2:-600}
CHUNK=${CHUNK:-0}
corpus=corpus/$target
mkdir -p "$corpus" "crashes/$target"
case $target in
    jpeg|tiff|psd|trw|tour|tourgroups|groupscenes|scene|skin|publicresource|archive|config) seeds=(seeds/$target) ;;
    *) seeds=(seeds/jpeg seeds/tiff seeds/psd seeds/trw) ;;
esac
used=0
if [ -s "cpu-$target.txt" ]; then used=$(cat "cpu-$target.txt"); else : >"log-$target.txt"; fi
stop=$((CHUNK ? used + CHUNK : budget))
[ "$stop" -gt "$budget" ] && stop=$budget
while [ "$used" -lt "$stop" ]; do
    left=$((stop - used))
    /usr/bin/time -f '%U %S' -o "time-$target.txt" nice -n 19 "bench/fuzz/fuzz_$target" "$corpus" "${seeds[@]}" \
        -max_total_time="$left" -timeout=20 -rss_limit_mb=2048 -artifact_prefix="crashes/$target/" \
        -print_final_stats=1 </dev/null >>"log-$target.txt" 2>&1 || { echo "fuzz_$target stopped: see build-fuzz/log-$target.txt"; tail -40 "log-$target.txt"; exit 1; }
    read -r u s <"time-$target.txt"
    used=$((used + ${u%.*} + ${s%.*} + 1))
    echo "$used" >"cpu-$target.txt"
done
echo "fuzz_$target: ${used} CPU seconds, corpus $(ls "$corpus" | wc -l) files, crashes $(ls "crashes/$target" | wc -l)"
echo "executions: $(awk '/stat::number_of_executed_units/ {n += $2} END {print n}' "log-$target.txt")," \
    "last: $(grep -E 'DONE' "log-$target.txt" | tail -1)"
