# How the Ardour try-out (try_in_ardour.sh) drives Ardour 7: its set-up
# (the configuration ardour.config beside this file, the scan of both
# plug-ins, the session made headless by make_session.lua), reading the
# saved session, starting Ardour and its plug-in windows. Sourced after
# tools/tryout/rig.sh, with the names the script sets (the plug-ins' names,
# Ardour's places).
# shellcheck shell=bash
# shellcheck disable=SC2034,SC2154 # the sourcing script sets and reads these names

# Sets up Ardour and makes the session (its path in `session`).
ardour_setup() {
  # Ardour's own configuration: an empty .a7 skips the first-run wizard; the
  # Dummy backend shown (Debian hides it) and started from the engine's last
  # state, so that no audio set-up dialog comes up.
  touch "$XDG_CONFIG_HOME/ardour7/.a7"
  cp "$here/ardour.config" "$XDG_CONFIG_HOME/ardour7/config"

  # Ardour instantiates only the Linux VST plug-ins its scanner has cached.
  echo "scanning both plug-ins with $scanner"
  for library in TarnV2 TarnV2Efx; do
    LD_LIBRARY_PATH="$ardour_libs" DISPLAY="" "$scanner" -f "$LXVST_PATH/$library.so" >"$out/scan-$library.log" 2>&1 ||
      rig_fail "the scanner failed on $library.so (see $out/scan-$library.log)"
    grep -q "Found Plugin" "$out/scan-$library.log" || rig_fail "the scanner found no plug-in in $library.so"
  done

  # The session, made headless (the plug-ins are created without a display).
  session_dir="$scratch/session"
  session="$session_dir/$session_name.ardour"
  DISPLAY="" ardour7-lua "$here/make_session.lua" "$session_dir" "$session_name" "$instrument_name" "$effect_name" \
    >"$out/make-session.log" 2>&1 || true
  grep -q 'type="lxvst"' "$session" 2>/dev/null || rig_fail "no session with the plug-ins (see $out/make-session.log)"
  cp "$session" "$out/session-before.ardour"
}

# Session file reading: the lines of the plug-in processor named `name`; the
# value Ardour keeps for its parameter `index`; a digest of its state chunk.
processor_block() { # session name
  awk -v name="$2" '/<Processor / && /type="lxvst"/ && index($0, "name=\"" name "\"") { inside = 1 }
    inside { print } inside && /<\/Processor>/ { exit }' "$1"
}
parameter_value() { # session name index
  processor_block "$1" "$2" | sed -n "s/.*<Controllable .*value=\"\([^\"]*\)\" parameter=\"$3\".*/\1/p" | head -n 1
}
chunk_digest() { # session name
  processor_block "$1" "$2" | sed -n 's/.*<chunk[^>]*>\([^<]*\)<.*/\1/p' | md5sum | cut -c1-12
}

# Whether the screenshot shows a plug-in's entry of a mixer strip (dark red)
# at x, y.
shows_plugin_entry() { # screenshot x y
  local rgb
  rgb="$(identify -format "%[pixel:p{$2,$3}]" "$out/$1.png" | sed -n 's/^srgba*(\([0-9]*\),\([0-9]*\),.*/\1 \2/p')"
  read -r red green <<<"${rgb:-0 0}"
  ((red > green + 30))
}
# A double click at x, y of the main window's client area; the pointer then
# rests away from it, so that no tooltip covers the editor.
double_click() {
  xdotool mousemove $((main_x + $1)) $((main_y + $2)) click --repeat 2 --delay 80 1 mousemove "${rest_point[@]}"
}

# Opens the plug-in window of the strip entry at x, y (a second double click
# when the first brought nothing in 10 s) and moves it to its place. Sets
# plugin_window, origin_x, origin_y and editor_shape ("<w> x <h>"), and for
# the rig's checks editor_window, ex and ey; waits up to 10 s for the editor
# to be drawn; screenshot `label` shows the last look.
open_editor() { # x y pattern label
  plugin_window=""
  for _ in 1 2; do
    double_click "$1" "$2"
    plugin_window="$(wait_for_window "$3" 10)"
    [ -n "$plugin_window" ] && break
  done
  if [ -z "$plugin_window" ]; then
    shot "$4"
    return 1
  fi
  xdotool windowmove --sync "$plugin_window" "${editor_place[@]}"
  local geometry="" width height
  for _ in $(seq 20); do
    geometry="$(editor_geometry "$plugin_window")"
    [ -n "$geometry" ] && break
    sleep 0.5
  done
  # No window of the editor's width: Ardour's plug-in window as it is.
  [ -n "$geometry" ] || geometry="$(xwininfo -id "$plugin_window" | awk '/Absolute upper-left [XY]/ { printf "%s ", $NF }
    /^ *(Width|Height)/ { printf "%s ", $NF }')"
  read -r origin_x origin_y width height <<<"$geometry"
  editor_shape="$width x $height"
  editor_window="$plugin_window"
  ex="$origin_x"
  ey="$origin_y"
  local deadline=$((SECONDS + 10))
  while true; do
    shot "$4"
    if (($(editor_colours "$4" "$origin_x" "$origin_y") >= drawn_colours)) || ((SECONDS >= deadline)); then break; fi
    sleep 0.5
  done
}

# Ardour's ways with the plug-in window: Alt+F4 (what its close button does)
# hides it and leaves the editor open; a double click on its strip entry
# shows it again.
hide_editor() {
  press_keys "$plugin_window" alt+F4
  wait_until_hidden "$instrument_window" 10 && closed="yes"
}
show_editor() { open_editor "${instrument_slot[@]}" "$instrument_window" "$1-editor" || true; }
