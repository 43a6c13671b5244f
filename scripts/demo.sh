#!/usr/bin/env bash
# Installs what is missing, builds the two plug-ins and the render tool (and
# nothing else), and renders the demo phrase through the instrument into
# build/demo.wav. Arguments go to the render tool (--midi FILE.mid, --rate ...).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TARN_BUILD_DIR:-$root/build}"
"$root/scripts/setup.sh"
"$root/scripts/build.sh" TarnV2 TarnV2Efx tarn_render
export TARN_DATA_DIR="${TARN_DATA_DIR:-$build/demo-data}"
mkdir -p "$TARN_DATA_DIR"
"$build/tools/render/tarn_render" --plugin "$build/plugins/TarnV2.so" --out "$build/demo.wav" "$@"
cat <<MESSAGE

The plug-ins:
  $build/plugins/TarnV2.so     the instrument
  $build/plugins/TarnV2Efx.so  the effect edition
To play them in a VST 2.4 host (Ardour, REAPER, Bitwig Studio, Carla, ...),
install them into ~/.vst, where Linux hosts look, and rescan plug-ins there:
  cmake --install "$build"
(This build keeps its assertions on; for the release build, see "Using it
in a host" in README.md.)
MESSAGE
