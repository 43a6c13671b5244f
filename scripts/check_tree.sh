#!/usr/bin/env bash
# Checks the rules of CONTRIBUTING.md that a script can see in the tracked
# files, and lists what breaks them:
#   - no folder holds more than 25 source files (.h, .cpp, .c) directly;
#   - no source file is longer than 1,000 lines, but the generated tables
#     (tools/steptables and tools/laddercal write them);
#   - every header of the product's layers outside engine/ says which thread
#     may call it in the comment lines before its first body (a "Threads:"
#     line, or "any thread", "UI thread", "Pure" and the like; a namespace's
#     brace opens no body).
#   scripts/check_tree.sh
# Exit status 1 when something breaks a rule.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

max_files=25
max_lines=1000
generated='^engine/tables/(BlepTableData|LadderTableData)\.cpp$'
# The layers' folders, less the engine, which states its rule once in CTarn.h.
threaded_folders='^(platform|plugin|presets|soundmap|uidata|widgets|browser|editor)/'

broken=0
mapfile -t sources < <(git ls-files '*.h' '*.cpp' '*.c')

while read -r count folder; do
  if ((count > max_files)); then
    echo "$folder/ holds $count source files directly (at most $max_files): split it by concern"
    broken=1
  fi
done < <(printf '%s\n' "${sources[@]}" | sed -n 's|/[^/]*$||p' | sort | uniq -c)

for file in "${sources[@]}"; do
  [[ "$file" =~ $generated ]] && continue
  lines=$(wc -l <"$file")
  if ((lines > max_lines)); then
    echo "$file has $lines lines (at most $max_lines): split it by concern"
    broken=1
  fi
done

for file in "${sources[@]}"; do
  [[ "$file" == *.h && "$file" =~ $threaded_folders ]] || continue
  if ! awk '/^[ \t]*\/\// { print; next } /\{/ && !/^(namespace|extern)/ { exit }' "$file" | grep -qiE 'thread|pure'; then
    echo "$file does not say which thread may call it (a \"Threads:\" line in its opening comment)"
    broken=1
  fi
done

exit "$broken"
