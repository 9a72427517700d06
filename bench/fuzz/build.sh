#!/usr/bin/env bash
# Builds the fuzz targets with clang, ASan and UBSan into build-fuzz/ and writes the seed corpus.
# Not part of CI. Then run one target at a time with bench/fuzz/run.sh.
# Usage: build.sh [images|project|all]: the image readers' targets, the project files' (with the
# archive and configuration targets), or both (default).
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
images="fuzz_jpeg fuzz_tiff fuzz_psd fuzz_trw fuzz_imagesize fuzz_tiledload make_seeds"
project="fuzz_tour fuzz_tourgroups fuzz_groupscenes fuzz_scene fuzz_skin fuzz_publicresource fuzz_archive fuzz_config
         make_project_seeds"
case ${1:-all} in
    images) targets=$images ;;
    project) targets=$project ;;
    *) targets="$images $project" ;;
esac
# shellcheck disable=SC2086
cmake --build build-fuzz -j2 --target $targets
seeds=build-fuzz/seeds
mkdir -p "$seeds"
if [[ $targets == *" make_seeds"* ]]; then
    rm -rf "$seeds"/{jpeg,tiff,psd,trw}
    ASAN_OPTIONS=detect_leaks=0 build-fuzz/bench/fuzz/make_seeds "$seeds"
fi
if [[ $targets == *make_project_seeds* ]]; then
    rm -rf "$seeds"/{tour,tourgroups,groupscenes,scene,skin,publicresource,archive,config}
    ASAN_OPTIONS=detect_leaks=0 build-fuzz/bench/fuzz/make_project_seeds "$seeds"
fi
echo "fuzz targets in build-fuzz/bench/fuzz/, seeds in $seeds/"
