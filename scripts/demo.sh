#!/usr/bin/env bash
# Installs what is missing, builds, and renders the demo phrase through the
# instrument with the test host into build/demo.wav.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TARN_BUILD_DIR:-$root/build}"
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
export TARN_DATA_DIR="${TARN_DATA_DIR:-$build/demo-data}"
mkdir -p "$TARN_DATA_DIR"
"$build/tools/render/tarn_render" --plugin "$build/plugins/TarnV2.so" --out "$build/demo.wav" "$@"
