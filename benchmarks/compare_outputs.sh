#!/usr/bin/env bash
# Whether a change to the engine's loops changed what it plays: renders the
# chords of compare_with_amsynth.sh (20 s, soft clipping off and on, at 44.1
# and 96 kHz) through two builds of the instrument, with each build of the
# vector loops (best, AVX2, portable), and compares them sample by sample.
# Prints "identical" or how far below the peak the largest difference lies
# (the portable and AVX2 loops already differ by rounding, some 130 dB down).
#
#   benchmarks/compare_outputs.sh REFERENCE_BUILD [BUILD]    (BUILD: TARN_BUILD_DIR or build)
#
# Both builds need tarn_peerbench and TarnV2.so (Release builds compare in a
# fraction of the time).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
reference="${1:?usage: compare_outputs.sh REFERENCE_BUILD [BUILD]}"
build="${2:-${TARN_BUILD_DIR:-$root/build}}"
for b in "$reference" "$build"; do
  [ -x "$b/tools/peerbench/tarn_peerbench" ] && [ -f "$b/plugins/TarnV2.so" ] || {
    echo "$b has no tarn_peerbench or TarnV2.so: build them first" >&2
    exit 1
  }
done

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
export TARN_DATA_DIR="$scratch/tarn" XDG_DATA_HOME="$scratch/xdg"
mkdir -p "$TARN_DATA_DIR" "$XDG_DATA_HOME"

# The sound of compare_with_amsynth.sh: 8 voices, polyphonic, three oscillators.
sound=(--chunk-float 104=1 --chunk-float 112=7 --chunk-float 64=1)

render() { # build, loops, rate, clip, file
  TARN_SIMD="$2" "$1/tools/peerbench/tarn_peerbench" --plugin "$1/plugins/TarnV2.so" --seconds 20 --rate "$3" \
    "${sound[@]}" --chunk-float "116=$4" --dump "$5" > /dev/null 2>&1
}

status=0
for loops in best avx2 portable; do
  for rate in 44100 96000; do
    for clip in 0 1; do
      simd="$loops"
      [ "$loops" = best ] && simd=""
      render "$reference" "$simd" "$rate" "$clip" "$scratch/a.raw"
      render "$build" "$simd" "$rate" "$clip" "$scratch/b.raw"
      label="$(printf '%-8s %6s Hz, soft clip %s' "$loops" "$rate" "$clip")"
      if cmp -s "$scratch/a.raw" "$scratch/b.raw"; then
        echo "$label: identical"
        continue
      fi
      python3 - "$scratch/a.raw" "$scratch/b.raw" "$label" << 'EOF' || status=1
import math, sys
from array import array
def read(path):
    samples = array('f')
    with open(path, 'rb') as f:
        samples.frombytes(f.read())
    return samples
a, b = read(sys.argv[1]), read(sys.argv[2])
if len(a) != len(b):
    print(f"{sys.argv[3]}: lengths differ ({len(a)} and {len(b)} samples)")
    sys.exit(1)
peak = max(max(a), -min(a)) or 1.0
worst = max(abs(x - y) for x, y in zip(a, b))
finite = all(math.isfinite(x) for x in b)
print(f"{sys.argv[3]}: differs, the largest difference {-20 * math.log10(worst / peak):.1f} dB below the peak"
      + ("" if finite else ", and not every sample is finite"))
sys.exit(0 if finite else 1)
EOF
    done
  done
done
exit "$status"
