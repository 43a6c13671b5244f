#!/usr/bin/env bash
# Tries the built plug-ins in a real Ardour 7 (Debian's `ardour`), repeatably:
# a private Ardour set-up, a session made by Ardour's headless Lua tool
# (make_session.lua: the instrument on a MIDI track, the effect on an audio
# track, Dummy audio backend), then Ardour's GUI on an Xvfb display of its own
# under a window manager (openbox: it raises a clicked window and keeps
# transient windows above their owners, as a desktop does), driven with
# xdotool as a user does:
#   1. the mixer; the instrument's own editor opened by a double click on it in
#      its strip: drawn or black (distinct colours in the editor's region)?
#   2. the CUTOFF knob dragged along its arc (Ardour never sets a knob mode,
#      so knobs turn circularly) and the session saved (Ctrl+S): does the saved
#      session hold a new value of parameter 26, did the state chunk change?
#   3. the top bar's Map toggle: does the "Sound MAP" window show, and go
#      with a second click? The Mode field's menu: does it pop up, take the
#      keys (Down, Down, Return choose its second entry) and go?
#   4. our windows and Ardour's (tools/tryout/rig.sh): with the Sound MAP and
#      a box (the Import file chooser) open, a click on Ardour's main window,
#      which keeps the plug-in window above it: do both stay above the plug-in
#      window, and above both once a click raises the plug-in window again?
#      The plug-in window closed (Alt+F4, as its close button: Ardour hides it
#      and keeps the editor open): is no window of ours left on screen, and
#      do they come back when the window is opened again from the strip?
#      Drawn again?
#   5. the effect's editor opened from its strip;
#   6. Ardour quit (Ctrl+Q): its exit code.
# Screenshots (PNG), Ardour's log and the session before and after go to
# $TARN_TEST_OUTPUT/ardour (default build/test-output/ardour); a summary ends
# the run. Not part of the suite: it needs Ardour and takes one or two minutes.
#
#   tools/ardour/try_in_ardour.sh [--keep]
#
# TARN_BUILD_DIR picks the build folder holding plugins/TarnV2.so and
# plugins/TarnV2Efx.so. --keep leaves the scratch folder (Ardour's config and
# cache, the session, the plug-ins' data folder) in place and prints where.
# Exit status: 0 when every check passed, 1 when one failed, 2 when the rig
# could not run (a tool or plug-in missing, Ardour not starting).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${TARN_BUILD_DIR:-$root/build}"
out="${TARN_TEST_OUTPUT:-$build/test-output}/ardour"
keep=0
[ "${1:-}" = "--keep" ] && keep=1

ardour_libs=/usr/lib/ardour7
scanner="$ardour_libs/ardour-vst-scanner"
session_name=tarn-rig
# The names the plug-ins give themselves (effGetEffectName); Ardour shows them
# and names a plug-in window "<track>: <plug-in> (by <vendor>) [VST]".
instrument_name="Tarn V2 64"
effect_name="Tarn V2 Efx 64"
instrument_window="^Tarn: $instrument_name \\(by"
effect_window="^TarnEfx: $effect_name \\(by"

# Where Ardour 7.3's default layout puts things in its main window (1348 x
# 713 under openbox, its client area's top left corner at main_x, main_y):
# a point in the plug-in's entry of the first and of the second mixer strip,
# and places of the mixer where a click changes nothing.
screen=1600x1200x24
instrument_slot=(360 194)
effect_slot=(470 214)
host_empty_places=("800 150" "900 250" "700 300" "1000 200")
# Where the plug-in window is moved, so that it covers neither strip nor the
# mixer's empty places, and an empty place for the pointer to rest.
editor_place=(580 400)
rest_point=(300 1100)

# Places in the editor (tools/tryout/rig.sh has the others), relative to its
# top left corner: its top bar is 31 rows high.
mode_field=(642 12)       # the top bar's Mode field (its text 620-664, 2-22)
menu_area=(600 32 160 90) # where the Mode menu pops up: x y width height
drawn_colours=64          # fewer distinct colours than this: not drawn

rig_name=try_in_ardour
# shellcheck source=tools/tryout/rig.sh
. "$root/tools/tryout/rig.sh"

rig_require ardour:ardour ardour7-lua:ardour openbox:openbox xdotool:xdotool import:imagemagick \
  convert:imagemagick identify:imagemagick Xvfb:xvfb xwininfo:x11-utils xprop:x11-utils
[ -x "$scanner" ] || rig_fail "$scanner is missing: sudo apt-get install ardour"
for library in TarnV2 TarnV2Efx; do
  [ -f "$build/plugins/$library.so" ] ||
    rig_fail "$build/plugins/$library.so is missing: cmake --build $build --target TarnV2 TarnV2Efx"
done

# Everything Ardour and the plug-ins write goes into a scratch folder.
rig_make_scratch tarn-ardour
xvfb_pid=""
wm_pid=""
ardour_pid=""
# shellcheck disable=SC2317 # called by the trap
cleanup() {
  for pid in "$ardour_pid" "$wm_pid" "$xvfb_pid"; do
    if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi
  done
  if ((keep)); then echo "scratch folder kept: $scratch"; else rm -rf "$scratch"; fi
}
trap cleanup EXIT
mkdir -p "$XDG_CONFIG_HOME/ardour7"
ln -s "$build/plugins/TarnV2.so" "$build/plugins/TarnV2Efx.so" "$LXVST_PATH/"

# Ardour's own configuration: an empty .a7 skips the first-run wizard; the
# Dummy backend shown (Debian hides it) and started from the engine's last
# state, so that no audio set-up dialog comes up.
touch "$XDG_CONFIG_HOME/ardour7/.a7"
cat >"$XDG_CONFIG_HOME/ardour7/config" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="hide-dummy-backend" value="0"/>
    <Option name="try-autostart-engine" value="1"/>
  </Config>
  <Extra>
    <AudioMIDISetup>
      <EngineStates>
        <State backend="None (Dummy)" driver="Normal Speed" device="Silence" input-device="" output-device=""
               sample-rate="48000" buffer-size="1024" n-periods="0" input-latency="0" output-latency="0"
               lm-input="" lm-output="" active="1" use-buffered-io="0" midi-option="1 in, 1 out, Silence" lru="1">
          <MIDIDevices/>
        </State>
      </EngineStates>
    </AudioMIDISetup>
  </Extra>
</Ardour>
EOF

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

# Windows and pictures.
# Whether Ardour still runs (an exited child stays a zombie until waited for).
running() {
  local state
  state="$(ps -o stat= -p "$ardour_pid" || true)"
  [[ -n "$state" && "$state" != Z* ]]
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
press_keys() { # window keys...
  local window="$1"
  shift
  xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
  sleep 0.3
  xdotool key "$@"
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

# Ardour's GUI on a display of its own, its background white so that a black
# window stands out.
rig_start_xvfb "$screen" -wr
rig_start_wm

ardour "$session" >"$out/ardour.log" 2>&1 &
ardour_pid=$!
main_window="$(wait_for_window "$session_name - Ardour" 90)"
[ -n "$main_window" ] || rig_fail "Ardour's main window did not come (see $out/ardour.log)"
xdotool windowmove --sync "$main_window" 0 0 || true
sleep 1
read -r main_x main_y <<<"$(origin_of "$main_window")"
echo "Ardour is up on $DISPLAY"
shot 01-session

# The mixer (Alt+M toggles it with the editor page).
mixer_shown=0
for _ in 1 2 3; do
  press_keys "$main_window" alt+m
  for _ in $(seq 6); do
    sleep 0.5
    shot 02-mixer
    shows_plugin_entry 02-mixer $((main_x + instrument_slot[0])) $((main_y + instrument_slot[1])) &&
      mixer_shown=1 && break
  done
  ((mixer_shown)) && break
done
((mixer_shown)) || rig_fail "the mixer with the plug-in's entry did not show (see $out/02-mixer.png)"

# The instrument's editor from its strip.
instrument_colours=0
instrument_shape="no window"
if open_editor "${instrument_slot[@]}" "$instrument_window" 03-instrument-editor; then
  instrument_colours="$(editor_colours 03-instrument-editor "$origin_x" "$origin_y")"
  instrument_shape="$editor_shape"
fi
echo "instrument editor: $(verdict "$instrument_colours"), $instrument_shape"

# CUTOFF along its arc: pressed at the centre (no change), then around the
# top to the lower right (about 0.86 of the range) and released; then saved.
cutoff_before="$(parameter_value "$session" "$instrument_name" 26)"
chunk_before="$(chunk_digest "$session" "$instrument_name")"
cutoff_after=""
chunk_after=""
map_shown="no"
map_closed="no"
menu_shown="no"
menu_keys="no"
menu_closed="no"
if [ -n "$plugin_window" ]; then
  cx=$((origin_x + cutoff_centre[0]))
  cy=$((origin_y + cutoff_centre[1]))
  xdotool mousemove "$cx" "$cy" mousedown 1
  for step in "0 -30" "15 -28" "26 -15" "30 0" "30 10"; do
    read -r dx dy <<<"$step"
    sleep 0.1
    xdotool mousemove "$((cx + dx))" "$((cy + dy))"
  done
  sleep 0.2
  xdotool mouseup 1 mousemove "${rest_point[@]}"
  sleep 1
  shot 04-cutoff-dragged
  # Ardour saves into a new file and moves it over the old one.
  before_save="$(stat -c '%i %Y' "$session")"
  press_keys "$main_window" ctrl+s
  for _ in $(seq 20); do
    [ "$(stat -c '%i %Y' "$session" 2>/dev/null)" != "$before_save" ] && break
    sleep 0.5
  done
  sleep 1
  cp "$session" "$out/session-after.ardour"
  cutoff_after="$(parameter_value "$session" "$instrument_name" 26)"
  chunk_after="$(chunk_digest "$session" "$instrument_name")"

  # The Map toggle opens the "Sound MAP" window; a second click closes it.
  xdotool mousemove "$((origin_x + map_toggle[0]))" "$((origin_y + map_toggle[1]))" click 1
  if [ -n "$(wait_for_window "^Sound MAP$" 15)" ]; then
    map_shown="yes"
    sleep 1
  fi
  shot 05-sound-map
  xdotool mousemove "$((origin_x + map_toggle[0]))" "$((origin_y + map_toggle[1]))" click 1
  wait_until_hidden "^Sound MAP$" 10 && [ "$map_shown" = yes ] && map_closed="yes"

  # The Mode menu, answered with the keys: they reach it while it shows.
  menu_x=$((origin_x + menu_area[0]))
  menu_y=$((origin_y + menu_area[1]))
  field_x=$((origin_x + mode_field[0] - 22))
  shot 05b-before-menu
  field_before="$(area_digest 05b-before-menu "$field_x" "$((origin_y + 2))" 44 20)"
  area_before="$(area_digest 05b-before-menu "$menu_x" "$menu_y" "${menu_area[2]}" "${menu_area[3]}")"
  xdotool mousemove "$((origin_x + mode_field[0]))" "$((origin_y + mode_field[1]))" click 1
  sleep 1.5
  shot 05c-mode-menu
  [ "$(area_digest 05c-mode-menu "$menu_x" "$menu_y" "${menu_area[2]}" "${menu_area[3]}")" != "$area_before" ] \
    && menu_shown="yes"
  xdotool key Down
  sleep 0.3
  xdotool key Down
  sleep 0.3
  xdotool key Return
  sleep 1.5
  xdotool mousemove "${rest_point[@]}"
  sleep 0.5
  shot 05d-mode-chosen
  [ "$(area_digest 05d-mode-chosen "$menu_x" "$menu_y" "${menu_area[2]}" "${menu_area[3]}")" = "$area_before" ] \
    && [ "$menu_shown" = yes ] && menu_closed="yes"
  [ "$(area_digest 05d-mode-chosen "$field_x" "$((origin_y + 2))" 44 20)" != "$field_before" ] && menu_keys="yes"
fi

# Our windows and Ardour's: above the plug-in window after a click on the
# main window; none left on screen while Ardour hides the plug-in window, and
# back with it; the editor drawn again.
above_host="no: no editor"
above_again="$above_host"
left_on_screen="(not tried)"
back_with_editor="(not tried)"
closed="no"
reopened_colours=0
if [ -n "$plugin_window" ]; then
  rig_check_above_host 06-our-windows
  rig_check_hidden_with_editor 07-plugin-window-hidden
  [ -n "$plugin_window" ] && reopened_colours="$(editor_colours 07-plugin-window-hidden-shown "$origin_x" "$origin_y")"
  # What came back goes: the chooser cancelled, the map toggled off.
  for id in $(our_windows); do
    [ "$(title_of "$id")" = "Sound MAP" ] && continue
    press_keys "$id" Escape
  done
  if [ -n "$(wait_for_window "^Sound MAP$" 0)" ]; then
    xdotool mousemove $((origin_x + map_toggle[0])) $((origin_y + map_toggle[1])) click 1 mousemove "${rest_point[@]}"
  fi
  sleep 1
  press_keys "$plugin_window" alt+F4
  wait_until_hidden "$instrument_window" 10 || true
fi

# The effect's editor from its strip.
effect_colours=0
effect_shape="no window"
if open_editor "${effect_slot[@]}" "$effect_window" 08-effect-editor; then
  effect_colours="$(editor_colours 08-effect-editor "$origin_x" "$origin_y")"
  effect_shape="$editor_shape"
  press_keys "$plugin_window" alt+F4
  wait_until_hidden "$effect_window" 10 || true
fi

# Quit, saved first so that no question stops it.
press_keys "$main_window" ctrl+s
sleep 1
press_keys "$main_window" ctrl+q
for _ in $(seq 120); do
  running || break
  sleep 0.5
done
if running; then
  shot 09-not-quit
  exit_code="none: still running after 60 s"
else
  exit_code=0
  wait "$ardour_pid" || exit_code=$?
  ardour_pid=""
fi

value_saved="no"
[ -n "$cutoff_after" ] && [ "$cutoff_after" != "$cutoff_before" ] && value_saved="yes"
chunk_changed="no"
[ -n "$chunk_after" ] && [ "$chunk_after" != "$chunk_before" ] && chunk_changed="yes"
x_errors="$(grep -c -i -e "X Error" -e "BadWindow" -e "BadDrawable" "$out/ardour.log" || true)"

echo
echo "Ardour $(dpkg-query -W -f '${Version}' ardour 2>/dev/null || echo '(version unknown)'), display $DISPLAY"
echo "instrument editor opened:   $(verdict "$instrument_colours"), $instrument_shape"
echo "CUTOFF (parameter 26):      before $cutoff_before, saved ${cutoff_after:-(nothing)}: changed $value_saved"
echo "state chunk changed:        $chunk_changed"
echo "Sound MAP shown, closed:    $map_shown, $map_closed"
echo "Mode menu shown, keys, gone: $menu_shown, $menu_keys, $menu_closed"
echo "Sound MAP and file chooser after a click on Ardour's main window,"
echo "  above the plug-in window:   $above_host"
echo "  above both once the plug-in window is raised again: $above_again"
echo "plug-in window hidden:      $closed"
echo "  our windows left on screen: $left_on_screen"
echo "  back with it:             $back_with_editor"
echo "instrument editor reopened: $(verdict "$reopened_colours")"
echo "effect editor opened:       $(verdict "$effect_colours"), $effect_shape"
echo "X errors in Ardour's log:   $x_errors"
echo "Ardour's exit code:         $exit_code"
passed=1
for colours in "$instrument_colours" "$reopened_colours" "$effect_colours"; do
  ((colours >= drawn_colours)) || passed=0
done
[ "$value_saved" = yes ] && [ "$map_shown" = yes ] && [ "$map_closed" = yes ] && [ "$menu_shown" = yes ] &&
  [ "$menu_keys" = yes ] && [ "$menu_closed" = yes ] && [ "$closed" = yes ] &&
  [ "$x_errors" = 0 ] && [ "$exit_code" = 0 ] || passed=0
[ "$above_host" = yes ] && [ "$above_again" = yes ] && [ "$left_on_screen" = none ] &&
  [ "$back_with_editor" = yes ] || passed=0
rig_finish "$passed"
