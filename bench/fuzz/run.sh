#!/usr/bin/env bash
# Runs one fuzz target until it has used CPU_SECONDS of processor time (default 600), at the lowest
# priority, keeping its corpus in build-fuzz/corpus/<target>. Usage: run.sh <target> [cpu seconds]
#   targets: jpeg tiff psd trw imagesize tiledload
# Crashes are written to build-fuzz/crashes/<target>/. Prints the CPU time used and the corpus size.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root/build-fuzz"
target=$1
budget=${2:-600}
corpus=corpus/$target
mkdir -p "$corpus" "crashes/$target"
case $target in
    jpeg|tiff|psd|trw) seeds=(seeds/$target) ;;
    *) seeds=(seeds/jpeg seeds/tiff seeds/psd seeds/trw) ;;
esac
used=0
: >"log-$target.txt"
while [ "$used" -lt "$budget" ]; do
    left=$((budget - used))
    start=$(awk '{print $14 + $15}' /proc/self/stat)
    /usr/bin/time -f '%U %S' -o time.txt nice -n 19 "bench/fuzz/fuzz_$target" "$corpus" "${seeds[@]}" \
        -max_total_time="$left" -timeout=20 -rss_limit_mb=2048 -artifact_prefix="crashes/$target/" \
        -print_final_stats=1 >>"log-$target.txt" 2>&1 || { echo "fuzz_$target stopped: see build-fuzz/log-$target.txt"; tail -40 "log-$target.txt"; exit 1; }
    read -r u s <time.txt
    used=$((used + ${u%.*} + ${s%.*} + 1))
done
echo "fuzz_$target: ${used} CPU seconds, corpus $(ls "$corpus" | wc -l) files, crashes $(ls "crashes/$target" | wc -l)"
echo "executions: $(awk '/stat::number_of_executed_units/ {n += $2} END {print n}' "log-$target.txt")," \
    "last: $(grep -E 'DONE' "log-$target.txt" | tail -1)"
