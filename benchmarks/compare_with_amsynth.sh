#!/usr/bin/env bash
# Side-by-side CPU cost of this instrument and amsynth (Debian's `amsynth`, a
# two-oscillator subtractive VST 2.4 synthesizer): both play the same 8-note
# chords for 60 s at 44.1 kHz in 512-frame blocks through one VST 2.4 host
# loop (tools/peerbench), one process at a time, the rounds interleaved.
# Prints best and median CPU seconds of each, the ratios to amsynth and the
# targets; then, where the benchmarks are built, 32 voices of the full patch
# with soft clipping on AVX2 alone (voiceChain, TARN_SIMD=avx2) against its
# target. Figures are for a Release build on a quiet machine.
#
#   benchmarks/compare_with_amsynth.sh [rounds]      (default 5)
#
# TARN_BUILD_DIR picks the build folder (built first when the tools are
# missing); AMSYNTH_VST the amsynth plug-in. Skips when amsynth is not installed.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TARN_BUILD_DIR:-$root/build}"
peer="${AMSYNTH_VST:-/usr/lib/vst/amsynth_vst.so}"
rounds="${1:-5}"

if [ ! -f "$peer" ]; then
  echo "amsynth is not installed ($peer not found): skipping the comparison."
  echo "Install it with: sudo apt-get install amsynth"
  exit 0
fi
bench="$build/tools/peerbench/tarn_peerbench"
plugin="$build/plugins/TarnV2.so"
if [ ! -x "$bench" ] || [ ! -f "$plugin" ]; then
  "$root/scripts/build.sh"
fi

# Both instruments keep their files in a throw-away folder.
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
export TARN_DATA_DIR="$scratch/tarn" XDG_DATA_HOME="$scratch/xdg"
mkdir -p "$TARN_DATA_DIR" "$XDG_DATA_HOME"

# This instrument's sound: the default with 8 voices (NBR_VOIES 7), polyphonic
# (POLY_ON), all three oscillators (ON_OSC3), soft clipping off or on
# (SOFT_DIST), written into its state chunk at the record's byte offsets.
tarn_sound=(--chunk-float 104=1 --chunk-float 112=7 --chunk-float 64=1)
cases=("amsynth" "tarn, soft clip off" "tarn, soft clip on")

run_case() {
  case "$1" in
    0) "$bench" --plugin "$peer" ;;
    1) "$bench" --plugin "$plugin" "${tarn_sound[@]}" --chunk-float 116=0 ;;
    2) "$bench" --plugin "$plugin" "${tarn_sound[@]}" --chunk-float 116=1 ;;
  esac 2>/dev/null | sed -n 's/.*cpu_seconds=\([0-9.]*\).*/\1/p'
}

declare -a results
for ((r = 1; r <= rounds; ++r)); do
  for c in 0 1 2; do
    seconds="$(run_case "$c")"
    [ -n "$seconds" ] || { echo "run of '${cases[$c]}' failed" >&2; exit 1; }
    results[$c]="${results[$c]:-} $seconds"
  done
  echo "round $r of $rounds done"
done

stats() { # best and median of the numbers given
  printf '%s\n' "$@" | sort -g | awk '{v[NR] = $1} END {printf "%s %s", v[1], v[int((NR + 1) / 2)]}'
}
read -r peer_best peer_median <<< "$(stats ${results[0]})"
# The ratio each case must stay at or under (amsynth is the reference).
targets=("" "<= 0.80" "<= 1.00")
echo
printf '%-22s %12s %12s %14s %14s   %s\n' "60 s of 8-note chords" "best (s)" "median (s)" "best ratio" "median ratio" \
  "target ratio"
for c in 0 1 2; do
  read -r best median <<< "$(stats ${results[$c]})"
  awk -v name="${cases[$c]}" -v b="$best" -v m="$median" -v pb="$peer_best" -v pm="$peer_median" \
    -v target="${targets[$c]}" 'BEGIN {
      printf "%-22s %12.3f %12.3f %14.2f %14.2f", name, b, m, b / pb, m / pm
      if (target != "") {
        limit = substr(target, 4) + 0
        printf "   %s (%s)", target, (m / pm <= limit ? "met at the median" : "missed at the median")
      }
      printf "\n"
    }'
done

# 32 voices of the full patch, soft clipping on, the AVX2 loops alone.
benchmarks="$build/benchmarks/tarn_benchmarks"
if [ -x "$benchmarks" ]; then
  factors="$(TARN_SIMD=avx2 "$benchmarks" --benchmark_filter='voiceChain/poly_44k_clip_on$' \
    --benchmark_repetitions="$rounds" --benchmark_report_aggregates_only=false 2>/dev/null \
    | grep -v -E '_(mean|median|stddev|cv) ' | sed -n 's/.*realtime_factor=\([0-9.]*\).*/\1/p')"
  if [ -n "$factors" ]; then
    echo
    printf '%s\n' $factors | sort -g | awk '{v[NR] = $1} END {
      best = v[NR]; median = v[int((NR + 1) / 2)]
      printf "32 voices, soft clip on, AVX2 (voiceChain): best %.2f, median %.2f x real time   target >= 10 (%s)\n",
        best, median, (median >= 10 ? "met at the median" : "missed at the median")
    }'
  fi
else
  echo
  echo "(benchmarks not built: no voiceChain figure; build tarn_benchmarks for it)"
fi
