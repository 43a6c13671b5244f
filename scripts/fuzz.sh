#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz/ and runs each for a
# fixed number of runs (TARN_FUZZ_RUNS, default 30000) in a temporary data
# folder. The ordinary test suite runs a shorter mutation pass of the same
# entry points on every build.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-fuzz"
runs="${TARN_FUZZ_RUNS:-30000}"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARN_FUZZ=ON \
  -DBUILD_TESTING=OFF -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address" >/dev/null
targets=(tokenReader chunkStream bankFile nameIndex textPreset stateChunk presetCache)
cmake --build "$build" -j "$(nproc)" --target "${targets[@]/#/fuzz_}"
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
for t in "${targets[@]}"; do
  TARN_DATA_DIR="$data" "$build/tools/fuzz/fuzz_$t" -runs="$runs"
done
