#!/usr/bin/env bash
# Configures and builds in build/: the Checked build (optimised, assertions on)
# with warnings as errors.
#   scripts/build.sh [-D<cache entry>=<value>...] [target...]
# With no target it builds everything (plug-ins, tools, tests, benchmarks).
# -D arguments go to the configuration. TARN_BUILD_TYPE picks another build
# type (Release for benchmarks or an install), TARN_BUILD_DIR another folder,
# TARN_JOBS the number of jobs. A new build folder uses Ninja when it is
# installed; one configured before keeps its generator.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TARN_BUILD_DIR:-$root/build}"
jobs="${TARN_JOBS:-$(nproc)}"
settings=()
while (($#)) && [[ "$1" == -D* ]]; do
  settings+=("$1")
  shift
done
generator=()
if [[ ! -f "$build/CMakeCache.txt" ]] && command -v ninja >/dev/null; then
  generator=(-G Ninja)
fi
cmake "${generator[@]}" -S "$root" -B "$build" -DCMAKE_BUILD_TYPE="${TARN_BUILD_TYPE:-Checked}" -DTARN_WERROR=ON \
  "${settings[@]}" >/dev/null
if (($#)); then
  cmake --build "$build" -j "$jobs" --target "$@"
else
  cmake --build "$build" -j "$jobs"
fi
