#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (GUI tests under Xvfb).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TARN_BUILD_DIR:-$root/build}"
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
cd "$build"
# A new build folder knows no test's time yet: it starts from the times of a
# whole run (tests/ctest-costs.txt), so that ctest starts the longest tests
# first and none of them is left running alone at the end. From then on
# ctest keeps the folder's own times.
costs="$build/Testing/Temporary/CTestCostData.txt"
if [[ ! -f "$costs" ]]; then
  mkdir -p "$(dirname "$costs")"
  cp "$root/tests/ctest-costs.txt" "$costs"
fi
# Twice as many tests as cores at once: most window tests spend their time
# waiting for the X server and the host's timers, not computing.
jobs=$((2 * $(nproc)))
if [[ -z "${DISPLAY:-}" ]] && command -v xvfb-run >/dev/null; then
  xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j "$jobs"
else
  ctest --output-on-failure -j "$jobs"
fi
