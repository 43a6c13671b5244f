#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz/ and runs them, one per
# core at a time, each in a data folder of its own: for a fixed number of runs
# (TARN_FUZZ_RUNS, default 30000), or for a fixed time when TARN_FUZZ_SECONDS
# is set (CI runs each for 20 s). A target that fails fails the script and
# leaves its log and the input that broke it in build-fuzz/findings/. The
# ordinary test suite runs a shorter mutation pass of the same entry points on
# every build.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TARN_FUZZ_BUILD_DIR:-$root/build-fuzz}"
jobs="${TARN_JOBS:-$(nproc)}"
if [[ -n "${TARN_FUZZ_SECONDS:-}" ]]; then
  limit="-max_total_time=$TARN_FUZZ_SECONDS"
else
  limit="-runs=${TARN_FUZZ_RUNS:-30000}"
fi
# target:folder of the executable in the build tree
# Inputs of up to 256 kB for the control-map reader, so that documents nested
# deep enough to overflow a stack are among them; the others keep
# libFuzzer's default (4 kB, or the largest seed).
declare -A max_len=([controlmap_fuzzer]=262144)
targets=(fuzz_tokenReader:tools/fuzz fuzz_chunkStream:tools/fuzz fuzz_bankFile:tools/fuzz fuzz_nameIndex:tools/fuzz
  fuzz_textPreset:tools/fuzz fuzz_stateChunk:tools/fuzz fuzz_presetCache:tools/fuzz
  controlmap_fuzzer:tools/controlmapfuzz)
CC=clang CXX=clang++ TARN_BUILD_DIR="$build" TARN_BUILD_TYPE=RelWithDebInfo "$root/scripts/build.sh" -DTARN_FUZZ=ON \
  -DBUILD_TESTING=OFF -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address" "${targets[@]%%:*}"

findings="$build/findings"
rm -rf "$findings"
mkdir -p "$findings"
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT

# One fuzzer with an empty corpus folder of its own (the control-map fuzzer
# also reads its seed corpus); its output goes to its log.
run() {
  local target="$1" folder="$2" seeds=() options=()
  if [[ -n "${max_len[$target]:-}" ]]; then
    options=("-max_len=${max_len[$target]}")
  fi
  if [[ -d "$root/$folder/corpus" ]]; then
    seeds=("$root/$folder/corpus")
  fi
  mkdir -p "$data/$target/home" "$data/$target/corpus"
  cd "$findings"
  TARN_DATA_DIR="$data/$target/home" "$build/$folder/$target" "$limit" "${options[@]}" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$findings/$target-" "$data/$target/corpus" "${seeds[@]}" >"$findings/$target.log" 2>&1
}

declare -A running=()
failed=()
# Waits for one fuzzer to end and reports it.
reap() {
  local pid status=0 target
  wait -n -p pid || status=$?
  target="${running[$pid]}"
  unset "running[$pid]"
  if ((status == 0)); then
    echo "fuzz: $target: $(grep -Eo 'Done [0-9]+ runs in [0-9]+ second' "$findings/$target.log" || echo done)"
    rm -f "$findings/$target.log"
  else
    echo "fuzz: $target FAILED (log and input in $findings):"
    tail -n 40 "$findings/$target.log"
    failed+=("$target")
  fi
}
for entry in "${targets[@]}"; do
  while ((${#running[@]} >= jobs)); do reap; done
  run "${entry%%:*}" "${entry#*:}" &
  running[$!]="${entry%%:*}"
done
while ((${#running[@]})); do reap; done
if ((${#failed[@]})); then
  echo "fuzz: failed: ${failed[*]}"
  exit 1
fi
