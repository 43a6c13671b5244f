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
#   5. the plug-in window closed with its close button and opened again by a
#      double click on the strip entry, again and again (TARN_ARDOUR_CYCLES
#      times, default 30): does Ardour keep running, is the editor drawn
#      each time? Then, with the Sound MAP open, the plug-in window minimised
#      (openbox minimises Ardour's main window with it, and the map), closed
#      while minimised (as a task bar closes it), Ardour's main window
#      brought back and the plug-in window shown again from the strip: is no
#      window of ours left minimised while the plug-in window is closed, and
#      do the map and the plug-in window come back with Ardour's main window?
#      (Ardour shows the window minimised as it was closed, which minimises
#      its main window again: reported, not ours to check.)
#   6. the effect's editor opened from its strip;
#   7. Ardour quit (Ctrl+Q): its exit code (any other end of Ardour fails).
# How Ardour is set up and driven is in ardour_host.sh (its configuration
# ardour.config and make_session.lua beside it); what every try-out shares
# in tools/tryout/rig.sh.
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
close_cycles="${TARN_ARDOUR_CYCLES:-30}"

# Places in the editor (tools/tryout/rig.sh has the others), relative to its
# top left corner: its top bar is 31 rows high.
mode_field=(642 12)       # the top bar's Mode field (its text 620-664, 2-22)
menu_area=(600 32 160 90) # where the Mode menu pops up: x y width height
drawn_colours=64          # fewer distinct colours than this: not drawn

rig_name=try_in_ardour
# shellcheck source=tools/tryout/rig.sh
. "$root/tools/tryout/rig.sh"
# shellcheck source=tools/ardour/ardour_host.sh
. "$here/ardour_host.sh"

rig_require ardour:ardour ardour7-lua:ardour openbox:openbox xdotool:xdotool import:imagemagick \
  convert:imagemagick identify:imagemagick Xvfb:xvfb xwininfo:x11-utils xprop:x11-utils
[ -x "$scanner" ] || rig_fail "$scanner is missing: sudo apt-get install ardour"
for library in TarnV2 TarnV2Efx; do
  [ -f "$build/plugins/$library.so" ] ||
    rig_fail "$build/plugins/$library.so is missing: cmake --build $build --target TarnV2 TarnV2Efx"
done

# Everything Ardour and the plug-ins write goes into a scratch folder.
rig_make_scratch tarn-ardour
trap rig_cleanup EXIT
mkdir -p "$XDG_CONFIG_HOME/ardour7"
ln -s "$build/plugins/TarnV2.so" "$build/plugins/TarnV2Efx.so" "$LXVST_PATH/"
ardour_setup

# Ardour's GUI on a display of its own, its background white so that a black
# window stands out.
rig_start_xvfb "$screen" -wr
rig_start_wm

ardour "$session" >"$out/ardour.log" 2>&1 &
host_pid=$!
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
  drag "$cx" "$cy" "0 -30" "15 -28" "26 -15" "30 0" "30 10"
  xdotool mousemove "${rest_point[@]}"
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
  rig_close_our_windows
fi

# Closed with its close button and opened again from the strip, as a user
# looks at a plug-in now and then (Ardour's editor thread idles the editor
# while its window is hidden, and the window manager destroys the frame it
# held the window in each time).
cycles_done=0
cycles_drawn=0
if [ -n "$plugin_window" ]; then
  for ((cycle = 1; cycle <= close_cycles; ++cycle)); do
    rig_click_title_button "$plugin_window" close
    wait_until_hidden "$instrument_window" 10 || break
    sleep 0.5
    running || break
    open_editor "${instrument_slot[@]}" "$instrument_window" 08-reopened || break
    running || break
    cycles_done=$cycle
    (($(editor_colours 08-reopened "$origin_x" "$origin_y") >= drawn_colours)) && cycles_drawn=$((cycles_drawn + 1))
  done
fi
minimised_ours="(not tried)"
ardour_minimised="(not tried)"
back_from_minimised="(not tried)"
if [ -n "$plugin_window" ] && running; then
  xdotool mousemove $((ex + map_toggle[0])) $((ey + map_toggle[1])) click 1 mousemove "${rest_point[@]}"
  if [ -n "$(wait_for_window "^Sound MAP$" 15)" ]; then
    sleep 1
    rig_click_title_button "$plugin_window" iconify
    sleep 2
    rig_close_as_task_bar "$plugin_window"
    sleep 2
    shot 08b-closed-while-minimised
    minimised_ours="$(our_minimised_titles)"
    xdotool windowactivate "$main_window" 2>/dev/null || true
    sleep 2
    double_click "${instrument_slot[@]}"
    sleep 3
    shot 08c-shown-again
    ardour_minimised="main window $(wm_state_of "$main_window")"
    xdotool windowactivate "$main_window" 2>/dev/null || true
    back_from_minimised="no"
    plugin_window="$(wait_for_window "$instrument_window" 10)"
    [ -n "$plugin_window" ] && [ -n "$(wait_for_window "^Sound MAP$" 10)" ] && back_from_minimised="yes"
    sleep 1
    shot 08d-back
  fi
fi
if [ -n "$plugin_window" ] && running; then
  read -r ex ey _ <<<"$(editor_geometry "$plugin_window")"
  rig_close_our_windows
  press_keys "$plugin_window" alt+F4
  wait_until_hidden "$instrument_window" 10 || true
fi

# The effect's editor from its strip.
effect_colours=0
effect_shape="no window"
if running && open_editor "${effect_slot[@]}" "$effect_window" 09-effect-editor; then
  effect_colours="$(editor_colours 09-effect-editor "$origin_x" "$origin_y")"
  effect_shape="$editor_shape"
  press_keys "$plugin_window" alt+F4
  wait_until_hidden "$effect_window" 10 || true
fi

# Quit, saved first so that no question stops it (unless Ardour ended before:
# its exit code then says how).
if running; then
  press_keys "$main_window" ctrl+s
  sleep 1
  press_keys "$main_window" ctrl+q
fi
for _ in $(seq 120); do
  running || break
  sleep 0.5
done
if running; then
  shot 10-not-quit
  exit_code="none: still running after 60 s"
else
  exit_code=0
  wait "$host_pid" || exit_code=$?
  host_pid=""
fi

value_saved="no"
[ -n "$cutoff_after" ] && [ "$cutoff_after" != "$cutoff_before" ] && value_saved="yes"
chunk_changed="no"
[ -n "$chunk_after" ] && [ "$chunk_after" != "$chunk_before" ] && chunk_changed="yes"
x_errors="$(x_errors_in "$out/ardour.log")"

echo
echo "Ardour $(package_version ardour), display $DISPLAY"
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
echo "closed and reopened:        $cycles_done of $close_cycles times, drawn $cycles_drawn times"
echo "closed while minimised, with the Sound MAP open:"
echo "  ours left minimised:      $minimised_ours"
echo "  shown again from the strip: $ardour_minimised (Ardour's own)"
echo "  back with Ardour's main window: $back_from_minimised"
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
((cycles_done == close_cycles && cycles_drawn == close_cycles)) || passed=0
[ "$minimised_ours" = none ] && [ "$back_from_minimised" = yes ] || passed=0
[ "$above_host" = yes ] && [ "$above_again" = yes ] && [ "$left_on_screen" = none ] &&
  [ "$back_with_editor" = yes ] || passed=0
rig_finish "$passed"
