# What the host try-outs (tools/ardour/try_in_ardour.sh,
# tools/qtractor/try_in_qtractor.sh) share: sourced by both, after they set
#   rig_name        the script's name, for its messages
#   out             the folder for screenshots and logs
#   editor_width, editor_height   the editor's size
#   drawn_colours   fewer distinct colours than this in the editor: not drawn
# and a function `running` that says whether the host still runs.
# shellcheck shell=bash
# shellcheck disable=SC2034,SC2154 # the sourcing script sets and reads these names

# Stops the try-out: the rig could not run.
rig_fail() {
  echo "$rig_name: $*" >&2
  exit 2
}

# Stops with the package to install when a tool is missing; each argument is
# "<command>:<Debian package>".
rig_require() { # command:package...
  local tool
  for tool in "$@"; do
    command -v "${tool%%:*}" >/dev/null ||
      rig_fail "${tool%%:*} is missing: sudo apt-get install --no-install-recommends ${tool#*:}"
  done
}

# A scratch folder for everything the host and the plug-ins write (its path
# in `scratch`), with the host's home, configuration, cache and data folders,
# the plug-ins' data folder and a VST folder in it, exported; `out` emptied.
rig_make_scratch() { # prefix
  scratch="$(mktemp -d "${TMPDIR:-/tmp}/$1.XXXXXX")"
  export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" XDG_CACHE_HOME="$scratch/cache" \
    XDG_DATA_HOME="$scratch/data" TARN_DATA_DIR="$scratch/tarn-data" LXVST_PATH="$scratch/vst"
  mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME" "$TARN_DATA_DIR" "$LXVST_PATH"
  rm -rf "$out"
  mkdir -p "$out"
}

# An X server of its own on a free display, exported as DISPLAY; its process
# in `xvfb_pid`.
rig_start_xvfb() { # screen [Xvfb options...]
  local screen="$1"
  shift
  exec 3>"$scratch/display"
  Xvfb -displayfd 3 -screen 0 "$screen" "$@" -nolisten tcp >"$out/xvfb.log" 2>&1 &
  xvfb_pid=$!
  exec 3>&-
  for _ in $(seq 50); do
    [ -s "$scratch/display" ] && break
    sleep 0.1
  done
  [ -s "$scratch/display" ] || rig_fail "Xvfb did not start (see $out/xvfb.log)"
  DISPLAY=":$(cat "$scratch/display")"
  export DISPLAY
}

# The id of the first viewable window whose name matches `pattern`, waiting
# up to `seconds` (less when the host ends); empty when none came.
wait_for_window() { # pattern seconds
  local deadline=$((SECONDS + $2)) id
  while true; do
    for id in $(xdotool search --name "$1" 2>/dev/null); do
      xwininfo -id "$id" 2>/dev/null | grep -q "IsViewable" && {
        echo "$id"
        return
      }
    done
    if ((SECONDS >= deadline)) || ! running; then return; fi
    sleep 0.5
  done
}

# Waits up to `seconds` until no window matching `pattern` is viewable.
wait_until_hidden() { # pattern seconds
  local deadline=$((SECONDS + $2))
  while ((SECONDS < deadline)); do
    [ -z "$(wait_for_window "$1" 0)" ] && return 0
    sleep 0.5
  done
  return 1
}

# The plug-in's own window in the host's plug-in window: the first window of
# the editor's width in its tree; its absolute x and y, width and height.
editor_geometry() { # plug-in window id
  xwininfo -tree -id "$1" | awk -v w="$editor_width" \
    '/^ +0x/ && match($0, " " w "x[0-9]+[+-][0-9]+[+-][0-9]+ +[+-][0-9]+[+-][0-9]+") {
       split(substr($0, RSTART + 1, RLENGTH - 1), parts, " +");
       split(parts[1], size, "[x+-]"); split(substr(parts[2], 2), place, "[+]");
       print place[1], place[2], size[1], size[2]; exit }'
}

# The whole screen as `out`/<name>.png.
shot() { import -window root "$out/$1.png"; }

# A digest of the pixels of a screenshot's rectangle.
area_digest() { # screenshot x y width height
  convert "$out/$1.png" -crop "${4}x${5}+${2}+${3}" +repage -depth 8 rgb:- | md5sum | cut -d' ' -f1
}

# Distinct colours in the editor's region of a screenshot.
editor_colours() { # screenshot x y
  identify -format '%k' "$out/$1.png[${editor_width}x${editor_height}+$2+$3]"
}

verdict() { # colours
  if (($1 >= drawn_colours)); then echo "drawn ($1 colours)"; else echo "NOT drawn ($1 colours)"; fi
}

# The summary's last lines: where the pictures are, and the verdict (the
# exit status: 0 when every check passed, 1 otherwise).
rig_finish() { # passed
  echo "screenshots and logs in $out:"
  local picture
  for picture in "$out"/*.png; do echo "  ${picture##*/}"; done
  if (($1)); then
    echo "every check passed"
    exit 0
  fi
  echo "some checks failed"
  exit 1
}
