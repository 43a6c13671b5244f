#!/usr/bin/env bash
# What the editor costs, side by side with amsynth (Debian's `amsynth` VST
# 2.4 synthesizer): the first effEditOpen of a fresh process, a second
# instance's, the resident memory the first and each further open editor add
# (and the second while every instance plays, as a host sees it),
# each further instance with its editor closed, and effEditIdle with nothing
# changing and with one parameter automated before each idle (audio running).
# Each round runs tools/editorbench once per plug-in, each in a fresh process,
# the plug-ins interleaved, Tarn once more with every editor call made from a
# host thread of its own (the "editor thread" rows) and once more for the
# second editor's memory as a host reads it while every instance plays (the
# "playing" row, also for amsynth); prints best and median of every row, the
# ratios to amsynth and the targets.
#
#   benchmarks/editor_footprint.sh [rounds] [idles]      (default 5, 500)
#
# TARN_BUILD_DIR picks the build folder (a Release build for figures; built
# first when the tools are missing); AMSYNTH_VST the amsynth plug-in (skipped
# with a message when it is not installed). Runs under xvfb-run when no
# DISPLAY is set.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TARN_BUILD_DIR:-$root/build}"
peer="${AMSYNTH_VST:-/usr/lib/vst/amsynth_vst.so}"
rounds="${1:-5}"
idles="${2:-500}"

if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
bench="$build/tools/editorbench/tarn_editorbench"
plugin="$build/plugins/TarnV2.so"
if [ ! -x "$bench" ] || [ ! -f "$plugin" ]; then
  TARN_BUILD_DIR="$build" "$root/scripts/build.sh"
fi

names=("tarn" "tarn-thread" "tarn-playing")
have_peer=0
if [ -f "$peer" ]; then
  names+=("amsynth" "amsynth-playing")
  have_peer=1
else
  echo "amsynth is not installed ($peer not found): Tarn alone, no ratios."
  echo "Install it with: sudo apt-get install amsynth"
fi

# Both keep their files in a throw-away folder.
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
export TARN_DATA_DIR="$scratch/tarn" XDG_DATA_HOME="$scratch/xdg" XDG_CONFIG_HOME="$scratch/config"
mkdir -p "$TARN_DATA_DIR" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME"

# The automated parameter: each one's filter cutoff.
run_case() {
  case "$1" in
    tarn) "$bench" --plugin "$plugin" --idles "$idles" --param 26 ;;
    tarn-thread) "$bench" --plugin "$plugin" --idles "$idles" --param 26 --editor-thread 1 ;;
    tarn-playing) "$bench" --plugin "$plugin" --playing 1 ;;
    amsynth) "$bench" --plugin "$peer" --idles "$idles" --param 11 ;;
    amsynth-playing) "$bench" --plugin "$peer" --playing 1 ;;
  esac 2>/dev/null | grep -E 'open_ms=|playing_editor_kb='
}

for ((r = 1; r <= rounds; ++r)); do
  for name in "${names[@]}"; do
    line="$(run_case "$name")" || { echo "run of $name failed" >&2; exit 1; }
    echo "$line" >> "$scratch/$name.runs"
  done
  echo "round $r of $rounds done"
done

# Best (smallest) and median of one field over a plug-in's runs.
stats() {
  sed -n "s/.*\\b$2=\\([-0-9.]*\\).*/\\1/p" "$scratch/$1.runs" | sort -g \
    | awk '{v[NR] = $1} END {printf "%s %s", v[1], v[int((NR + 1) / 2)]}'
}

rows=(
  "open_ms|first effEditOpen, fresh process (ms)|<= 150, <= 0.6 x amsynth"
  "open_shown_ms|  the same and its first effEditIdle (ms)|"
  "second_open_ms|second instance's effEditOpen (ms)|<= 10"
  "first_editor_kb|memory added by the first open editor (kB)|<= 25600"
  "editor_kb|each further open editor (kB)|<= 3072"
  "playing:playing_editor_kb|  the second, every instance playing (kB)|<= 3072"
  "instance_kb|each further instance, editor closed (kB)|<= 1536"
  "idle_us|effEditIdle, nothing changing, mean (us)|<= 30"
  "idle_max_us|  the same, max (us)|"
  "param_idle_us|effEditIdle, a parameter changed, mean (us)|<= 500"
  "param_idle_max_us|  the same, max (us)|<= 3000"
  "thread:idle_us|editor thread: idle, nothing changing (us)|<= 30"
  "thread:idle_max_us|  the same, max (us)|"
  "thread:param_idle_us|editor thread: idle, a parameter changed (us)|<= 500"
  "thread:param_idle_max_us|  the same, max (us)|<= 3000"
)
echo
printf '%-45s %10s %10s' "measure ($rounds runs)" "best" "median"
if ((have_peer)); then
  printf ' %10s %10s %7s %7s' "amsynth" "median" "ratio" "median"
fi
printf '   %s\n' "target"
for row in "${rows[@]}"; do
  IFS='|' read -r key label target <<< "$row"
  # "thread:" rows come from the editor-thread runs, which have no peer;
  # "playing:" rows from the runs where every instance plays.
  ours="tarn"
  theirs="amsynth"
  if [ "${key#thread:}" != "$key" ]; then
    ours="tarn-thread"
    theirs=""
    key="${key#thread:}"
  elif [ "${key#playing:}" != "$key" ]; then
    ours="tarn-playing"
    theirs="amsynth-playing"
    key="${key#playing:}"
  fi
  read -r best median <<< "$(stats "$ours" "$key")"
  printf '%-45s %10.2f %10.2f' "$label" "$best" "$median"
  if ((have_peer)) && [ -z "$theirs" ]; then
    printf ' %10s %10s %7s %7s' "-" "-" "-" "-"
  elif ((have_peer)); then
    read -r peer_best peer_median <<< "$(stats "$theirs" "$key")"
    awk -v b="$best" -v m="$median" -v pb="$peer_best" -v pm="$peer_median" 'BEGIN {
      printf " %10.2f %10.2f", pb, pm
      if (pb > 0 && pm > 0) printf " %7.2f %7.2f", b / pb, m / pm; else printf " %7s %7s", "-", "-"
    }'
  fi
  printf '   %s\n' "$target"
done
