#!/usr/bin/env bash
# Configures and builds everything (plug-ins, tools, tests, benchmarks) in build/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TARN_BUILD_DIR:-$root/build}"
jobs="${TARN_JOBS:-$(nproc)}"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE="${TARN_BUILD_TYPE:-RelWithDebInfo}" >/dev/null
cmake --build "$build" -j "$jobs"
