#!/usr/bin/env bash
# Applies the house style (.clang-format) to our own C++ files, or checks it.
#   scripts/format.sh            format every tracked C++ file of ours in place
#   scripts/format.sh --check    list the files that differ; exit 1 if any do
#   scripts/format.sh [--check] FILE...   only these files
# Generated tables (tools/steptables and tools/laddercal write them) are left alone.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
formatter="${CLANG_FORMAT:-clang-format}"

check=0
if [[ "${1:-}" == "--check" ]]; then
  check=1
  shift
fi

if (($#)); then
  files=("$@")
else
  mapfile -t files < <(git ls-files '*.h' '*.hpp' '*.cpp' '*.c' \
    | grep -v -e '^engine/tables/BlepTableData\.cpp$' -e '^engine/tables/LadderTableData\.cpp$')
fi

if ((check)); then
  differing=0
  for file in "${files[@]}"; do
    if ! "$formatter" --style=file "$file" | cmp -s - "$file"; then
      echo "$file"
      differing=1
    fi
  done
  exit "$differing"
fi
"$formatter" --style=file -i "${files[@]}"
