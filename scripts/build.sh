#!/usr/bin/env bash
# Configures and builds everything (plug-ins, tools, tests, benchmarks) in build/:
# the Checked build (optimised, assertions on) with warnings as errors.
# TARN_BUILD_TYPE picks another build type (Release for benchmarks or an install).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TARN_BUILD_DIR:-$root/build}"
jobs="${TARN_JOBS:-$(nproc)}"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE="${TARN_BUILD_TYPE:-Checked}" -DTARN_WERROR=ON >/dev/null
cmake --build "$build" -j "$jobs"
