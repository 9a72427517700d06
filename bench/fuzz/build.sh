#!/usr/bin/env bash
# Builds the fuzz targets with clang, ASan and UBSan into build-fuzz/ and writes the seed corpus.
# Not part of CI. Then run one target at a time with bench/fuzz/run.sh.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
flags="-g -O1 -fno-omit-frame-pointer -fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=undefined"
if [ ! -f build-fuzz/CMakeCache.txt ]; then
    cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DENGINE_FUZZ_BUILD=ON \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
        -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined"
fi
cmake --build build-fuzz -j2 --target fuzz_jpeg fuzz_tiff fuzz_psd fuzz_trw fuzz_imagesize fuzz_tiledload make_seeds
seeds=build-fuzz/seeds
rm -rf "$seeds"
ASAN_OPTIONS=detect_leaks=0 build-fuzz/bench/fuzz/make_seeds "$seeds"
echo "fuzz targets in build-fuzz/bench/fuzz/, seeds in $seeds/{jpeg,tiff,psd,trw}"
