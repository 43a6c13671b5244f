#!/usr/bin/env bash
# Tries the built instrument in Qtractor (Debian's `qtractor`), a host that
# makes every editor call on its own GUI thread, repeatably: a private
# Qtractor set-up, a JACK server of its own (`jackd -d dummy`), a session with
# the instrument on a MIDI track, Qtractor's GUI on an Xvfb display of its own
# under a window manager (openbox: it raises a clicked window and keeps
# transient windows above their owners, as a desktop does), driven with
# xdotool as a user does:
#   1. the session opened and the instrument's editor opened by a double click
#      on the plug-in in the track's list: drawn?
#   2. the CUTOFF knob turned a little and clicked, then Space: does the
#      transport start (the keyboard stays with the host)? Which window has
#      the keyboard after the click? (Space in Qtractor's main window is
#      tried first: where Qtractor's transport cannot start at all, as with
#      JACK's dummy driver here, the keyboard's place is the verdict.)
#   3. the session saved (Ctrl+S), Qtractor quit and started again on it: is
#      the reopened session's title free of "[modified]"? The editor opened
#      again: does the preset field show the edited sound's mark?
#   4. the top bar's Map toggle, then a click on Qtractor's main window: does
#      the "Sound MAP" window stay above the host's windows?
#   5. a prompt of the editor (the about box): does Qtractor keep repainting
#      and answering while it shows (its File menu opens)? Answered with
#      Return: does it go?
# Where the machine has no ALSA sequencer (/dev/snd/seq), a small stand-in
# (alsa_seq_standin.c, built here with cc) is preloaded into Qtractor, which
# gives up its whole engine without a sequencer; its MIDI tracks feed their
# plug-ins from Qtractor's own queue all the same. Screenshots (PNG), the logs
# and the sessions go to $TARN_TEST_OUTPUT/qtractor (default
# build/test-output/qtractor); a summary ends the run. Not part of the suite:
# it needs Qtractor and takes a minute or two.
#
#   tools/qtractor/try_in_qtractor.sh [--keep]
#
# TARN_BUILD_DIR picks the build folder holding plugins/TarnV2.so. --keep
# leaves the scratch folder (Qtractor's configuration, the session, the
# plug-in's data folder) in place and prints where.
# Exit status: 0 when every check passed, 1 when one failed, 2 when the rig
# could not run (a tool or the plug-in missing, Qtractor not starting).
set -euo pipefail
trap 'echo "try_in_qtractor: stopped at line $LINENO" >&2' ERR
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${TARN_BUILD_DIR:-$root/build}"
out="${TARN_TEST_OUTPUT:-$build/test-output}/qtractor"
keep=0
[ "${1:-}" = "--keep" ] && keep=1

session_name=tarn-rig
instrument_name="Tarn V2 64"
# Qtractor names a plug-in's editor window "<plug-in> - <track> — Qtractor".
editor_title="^$instrument_name - Tarn"
screen=1600x1200x24
drawn_colours=64 # fewer distinct colours than this in the editor: not drawn

# Places in Qtractor 0.9's main window, relative to its client area's top
# left corner with the default layout: the plug-in's entry in the first
# track's list, the time display, the Play button, the File menu, an empty
# place of the track view and other places where a click changes nothing.
plugin_entry=(179 179)
time_display=(345 65 130 24) # x y width height
play_button=(226 64 30 26)
file_menu=(20 8)
file_menu_area=(0 20 260 300) # where the File menu drops down: x y width height
track_view=(420 420)
host_empty_places=("950 250" "420 300" "80 400" "300 700")
# The editor (1016 x 743) and places in it, relative to its top left corner.
editor_width=1016
editor_height=743
editor_place=(580 430)      # where the editor window is moved
cutoff_centre=(668 256)     # the closed panel's CUTOFF knob
map_toggle=(690 12)         # the top bar's Map toggle
about_zone=(142 496)        # the keyboard panel's logo: shows the about box
rest_point=(1590 1190)      # an empty place of the screen for the pointer

rig_name=try_in_qtractor
# shellcheck source=tools/tryout/rig.sh
. "$root/tools/tryout/rig.sh"

rig_require qtractor:qtractor jackd:jackd2 jack_wait:jackd2 openbox:openbox xdotool:xdotool import:imagemagick \
  convert:imagemagick identify:imagemagick Xvfb:xvfb xwininfo:x11-utils xprop:x11-utils cc:gcc
[ -f "$build/plugins/TarnV2.so" ] ||
  rig_fail "$build/plugins/TarnV2.so is missing: cmake --build $build --target TarnV2"

rig_make_scratch tarn-qtractor
xvfb_pid=""
wm_pid=""
jack_pid=""
qtractor_pid=""
# shellcheck disable=SC2317 # called by the trap
stop_qtractor() {
  if [ -n "$qtractor_pid" ]; then
    # Qtractor asks before it quits on a signal; nothing here must be kept.
    kill -KILL "$qtractor_pid" 2>/dev/null || true
    wait "$qtractor_pid" 2>/dev/null || true
    qtractor_pid=""
  fi
}
# shellcheck disable=SC2317 # called by the trap
cleanup() {
  stop_qtractor
  for pid in "$jack_pid" "$wm_pid" "$xvfb_pid"; do
    if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi
  done
  if ((keep)); then echo "scratch folder kept: $scratch"; else rm -rf "$scratch"; fi
}
trap cleanup EXIT
export XDG_RUNTIME_DIR="$scratch/runtime"
mkdir -p "$XDG_CONFIG_HOME/rncbc.org" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
ln -s "$build/plugins/TarnV2.so" "$LXVST_PATH/"

# The sequencer stand-in, where there is no sequencer.
preload=""
if [ ! -e /dev/snd/seq ]; then
  echo 'ALSA_0.9 { global: snd_seq_*; local: *; };' >"$scratch/alsa_seq_standin.map"
  cc -shared -fPIC -O1 -o "$scratch/alsa_seq_standin.so" "$here/alsa_seq_standin.c" \
    -Wl,--version-script="$scratch/alsa_seq_standin.map" -ldl >"$out/standin-build.log" 2>&1 ||
    rig_fail "the ALSA sequencer stand-in did not build (see $out/standin-build.log)"
  preload="$scratch/alsa_seq_standin.so"
  echo "no /dev/snd/seq here: Qtractor runs with the sequencer stand-in"
fi

# A JACK server of its own name, so that no other one is disturbed.
export JACK_DEFAULT_SERVER="tarn-try-$$"
jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 1024 >"$out/jackd.log" 2>&1 &
jack_pid=$!
jack_wait -w -t 10 >/dev/null 2>&1 || rig_fail "the JACK server did not start (see $out/jackd.log)"

# Qtractor's own configuration: no auto-save (no crash-recovery question), a
# double click on a plug-in opens its own editor (not Qtractor's form of
# sliders), Qt's dialogs.
cat >"$XDG_CONFIG_HOME/rncbc.org/Qtractor.conf" <<'EOF'
[AutoSave]
Enabled=false

[Plugins]
OpenEditor=true
QueryEditorType=false

[Preferences]
Dialogs\UseNativeDialogs=false

[Options]
Display\ConfirmRemove=false
Display\StdoutCapture=false
EOF

# The session: one MIDI track with the instrument, made fresh (no state chunk).
session_dir="$scratch/session"
session="$session_dir/$session_name.qtr"
mkdir -p "$session_dir"
cat >"$session" <<EOF
<!DOCTYPE qtractorSession>
<session version="Qtractor 0.9.31" name="$session_name">
 <properties>
  <directory>$session_dir</directory>
  <sample-rate>48000</sample-rate>
  <tempo>120</tempo>
  <ticks-per-beat>960</ticks-per-beat>
  <beats-per-bar>4</beats-per-bar>
  <beat-divisor>2</beat-divisor>
 </properties>
 <devices>
  <audio-engine>
   <audio-bus name="Master" mode="duplex">
    <channels>2</channels>
    <auto-connect>1</auto-connect>
   </audio-bus>
  </audio-engine>
  <midi-engine>
   <midi-bus name="Master" mode="duplex"/>
  </midi-engine>
 </devices>
 <tracks>
  <track name="Tarn" type="midi">
   <properties>
    <input-bus>Master</input-bus>
    <output-bus>Master</output-bus>
    <midi-omni>1</midi-omni>
    <midi-channel>0</midi-channel>
   </properties>
   <plugins>
    <plugin type="VST2">
     <filename>$LXVST_PATH/TarnV2.so</filename>
     <index>0</index>
     <label>Tarn_V2_64</label>
     <activated>1</activated>
    </plugin>
    <audio-output-bus>0</audio-output-bus>
    <audio-output-auto-connect>1</audio-output-auto-connect>
   </plugins>
  </track>
 </tracks>
</session>
EOF
cp "$session" "$out/session-made.qtr"

# Windows and pictures.
running() {
  local state
  [ -n "$qtractor_pid" ] || return 1
  state="$(ps -o stat= -p "$qtractor_pid" || true)"
  [[ -n "$state" && "$state" != Z* ]]
}
# Absolute x and y of a window's client area.
origin_of() { # window
  xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF } END { print x, y }'
}
# The title of a window, as the window list shows it.
title_of() { xdotool getwindowname "$1" 2>/dev/null || true; }
# Bottom-to-top stacking order of the managed windows, as the window manager
# publishes it.
stacking() { xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g'; }
# Position of window `id` in the stacking order (higher is above); -1 when absent.
stack_rank() { # id
  local rank=0 entry
  for entry in $(stacking); do
    if (($(printf '%d' "$entry") == $1)); then echo "$rank"; return; fi
    rank=$((rank + 1))
  done
  echo -1
}

# Absolute x, y, width and height of a window's client area.
geometry_of() { # window
  xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
    /^ *Width/ { w = $NF } /^ *Height/ { h = $NF } END { print x, y, w, h }'
}
# A point of Qtractor's main window that none of the given windows covers
# (with a margin for their frames): its x and y.
host_point_outside() { # windows...
  local candidate px py covered window wx wy ww wh
  for candidate in "${host_empty_places[@]}"; do
    read -r px py <<<"$candidate"
    px=$((main_x + px))
    py=$((main_y + py))
    covered=0
    for window in "$@"; do
      read -r wx wy ww wh <<<"$(geometry_of "$window")"
      ((px >= wx - 30 && px < wx + ww + 30 && py >= wy - 40 && py < wy + wh + 30)) && covered=1
    done
    ((covered)) || { echo "$px $py"; return; }
  done
  echo "$((main_x + track_view[0])) $((main_y + track_view[1]))"
}

# The X server of its own, and the window manager.
rig_start_xvfb "$screen"
openbox --sm-disable >"$out/openbox.log" 2>&1 &
wm_pid=$!
sleep 1

# Starts Qtractor on the session and waits for its main window; sets
# main_window, main_x and main_y.
start_qtractor() { # log
  if [ -n "$preload" ]; then
    LD_PRELOAD="$preload" qtractor "$session" >"$out/$1" 2>&1 &
  else
    qtractor "$session" >"$out/$1" 2>&1 &
  fi
  qtractor_pid=$!
  main_window="$(wait_for_window "$session_name\\.qtr" 60)"
  [ -n "$main_window" ] || { shot qtractor-did-not-start; rig_fail "Qtractor's main window did not come (see $out/$1)"; }
  xdotool windowmove --sync "$main_window" 0 0 || true
  sleep 3 # the session's plug-ins are made and restored
  read -r main_x main_y <<<"$(origin_of "$main_window")"
}
# Opens the instrument's editor with a double click on its entry and moves
# it to its place; sets editor_window, ex and ey. False when none came.
open_editor() { # label
  editor_window=""
  for _ in 1 2; do
    xdotool mousemove $((main_x + plugin_entry[0])) $((main_y + plugin_entry[1])) click --repeat 2 --delay 80 1
    editor_window="$(wait_for_window "$editor_title" 10)"
    [ -n "$editor_window" ] && break
  done
  [ -n "$editor_window" ] || { shot "$1"; return 1; }
  xdotool windowmove --sync "$editor_window" "${editor_place[@]}" || true
  xdotool mousemove "${rest_point[@]}"
  sleep 2
  read -r ex ey _ <<<"$(editor_geometry "$editor_window")"
  [ -n "$ex" ] || read -r ex ey <<<"$(origin_of "$editor_window")"
  shot "$1"
}

# Whether Space given to the window that has the keyboard now starts
# Qtractor's transport: the time display runs, or the Play button lights.
# Stopped again afterwards. Pictures `label`-before and `label`-after.
space_starts_transport() { # label
  local before_time before_play after_time after_play
  shot "$1-before"
  before_time="$(area_digest "$1-before" $((main_x + time_display[0])) $((main_y + time_display[1])) \
    "${time_display[2]}" "${time_display[3]}")"
  before_play="$(area_digest "$1-before" $((main_x + play_button[0])) $((main_y + play_button[1])) \
    "${play_button[2]}" "${play_button[3]}")"
  xdotool key space
  sleep 2
  shot "$1-after"
  after_time="$(area_digest "$1-after" $((main_x + time_display[0])) $((main_y + time_display[1])) \
    "${time_display[2]}" "${time_display[3]}")"
  after_play="$(area_digest "$1-after" $((main_x + play_button[0])) $((main_y + play_button[1])) \
    "${play_button[2]}" "${play_button[3]}")"
  if [ "$after_time" != "$before_time" ] || [ "$after_play" != "$before_play" ]; then
    xdotool key space
    sleep 1
    return 0
  fi
  return 1
}

start_qtractor qtractor-1.log
echo "Qtractor is up on $DISPLAY"
first_title="$(title_of "$main_window")"
shot 01-session
# The control: Space in Qtractor's own main window.
xdotool windowactivate --sync "$main_window" 2>/dev/null || true
xdotool mousemove $((main_x + track_view[0])) $((main_y + track_view[1])) click 1 mousemove "${rest_point[@]}"
sleep 0.5
space_in_main="no"
space_starts_transport 01b-space-in-main && space_in_main="yes"

# 1. The editor.
editor_colours_1=0
open_editor 02-editor && editor_colours_1="$(editor_colours 02-editor "$ex" "$ey")"
echo "editor: $(verdict "$editor_colours_1")"

# 2. The knob, then Space.
space_started="no"
focus_after_click="(no editor)"
keyboard_with_host="no"
if [ -n "$editor_window" ]; then
  cx=$((ex + cutoff_centre[0]))
  cy=$((ey + cutoff_centre[1]))
  # Turned a little (so the saved sound differs from its preset), then clicked.
  xdotool mousemove "$cx" "$cy" mousedown 1
  for step in "0 -20" "10 -25" "20 -22"; do
    read -r dx dy <<<"$step"
    sleep 0.1
    xdotool mousemove "$((cx + dx))" "$((cy + dy))"
  done
  sleep 0.2
  xdotool mouseup 1
  sleep 0.5
  xdotool mousemove "$cx" "$cy" click 1
  sleep 0.5
  xdotool mousemove "${rest_point[@]}"
  sleep 0.5
  # The window that has the keyboard itself, not its top-level window.
  focus="$(xdotool getwindowfocus -f 2>/dev/null || echo 0)"
  if ((focus == editor_window)); then
    focus_after_click="Qtractor's plug-in window"
    keyboard_with_host="yes"
  elif ((focus == main_window)); then
    focus_after_click="Qtractor's main window"
    keyboard_with_host="yes"
  elif xwininfo -tree -id "$editor_window" | grep -q "$(printf '0x%x' "$focus") "; then
    focus_after_click="the plug-in's own window $(printf '0x%x' "$focus") inside Qtractor's plug-in window"
  else
    focus_after_click="window $(printf '0x%x' "$focus") \"$(title_of "$focus")\""
  fi
  space_starts_transport 03-space-after-knob && space_started="yes"
fi

# 3. Saved, quit, started again.
saved="no"
xdotool windowactivate --sync "$main_window" 2>/dev/null || true
before_save="$(stat -c '%Y %s' "$session")"
sleep 1
xdotool key ctrl+s
for _ in $(seq 20); do
  [ "$(stat -c '%Y %s' "$session")" != "$before_save" ] && saved="yes" && break
  sleep 0.5
done
sleep 1
cp "$session" "$out/session-saved.qtr"
chunk_saved="no"
grep -q '<config key="chunk">' "$session" && chunk_saved="yes"
stop_qtractor
start_qtractor qtractor-2.log
shot 05-reopened
reopened_title="$(title_of "$main_window")"
reopened_clean="no"
[[ "$reopened_title" != *"[modified]"* ]] && reopened_clean="yes"
editor_colours_2=0
open_editor 06-editor-reopened && editor_colours_2="$(editor_colours 06-editor-reopened "$ex" "$ey")"
later_title="$(title_of "$main_window")"

# 4. The map, and a click on the host.
map_shown="no"
map_above_main="no"
map_above_editor="no"
if [ -n "$editor_window" ]; then
  xdotool mousemove $((ex + map_toggle[0])) $((ey + map_toggle[1])) click 1
  map_window="$(wait_for_window "^Sound MAP$" 20)"
  if [ -n "$map_window" ]; then
    map_shown="yes"
    sleep 1
    shot 07-sound-map
    read -r hx hy <<<"$(host_point_outside "$map_window" "$editor_window")"
    xdotool mousemove "$hx" "$hy" click 1
    sleep 1.5
    xdotool mousemove "${rest_point[@]}"
    shot 08-host-clicked
    map_rank="$(stack_rank "$map_window")"
    main_rank="$(stack_rank "$main_window")"
    editor_rank="$(stack_rank "$editor_window")"
    ((map_rank > main_rank)) && map_above_main="yes"
    ((map_rank > editor_rank)) && map_above_editor="yes"
    # Closed again with the toggle.
    xdotool windowactivate --sync "$editor_window" 2>/dev/null || true
    xdotool mousemove $((ex + map_toggle[0])) $((ey + map_toggle[1])) click 1
    wait_until_hidden "^Sound MAP$" 10 || true
  else
    shot 07-sound-map
  fi
fi

# 5. A prompt: the about box, while the host is used.
box_shown="no"
host_answers="no"
box_answered="no"
if [ -n "$editor_window" ]; then
  xdotool windowactivate --sync "$editor_window" 2>/dev/null || true
  windows_before="$(xdotool search --onlyvisible --name '.' 2>/dev/null | sort)"
  xdotool mousemove $((ex + about_zone[0])) $((ey + about_zone[1])) click 1
  sleep 2
  box=""
  for id in $(xdotool search --onlyvisible --name '.' 2>/dev/null | sort); do
    grep -qx "$id" <<<"$windows_before" && continue
    case "$(title_of "$id")" in *Qtractor*) continue ;; esac
    box="$id"
  done
  shot 09-prompt
  if [ -n "$box" ]; then
    box_shown="yes ($(title_of "$box"))"
    menu_before="$(area_digest 09-prompt $((main_x + file_menu_area[0])) $((main_y + file_menu_area[1])) \
      "${file_menu_area[2]}" "${file_menu_area[3]}")"
    xdotool mousemove $((main_x + file_menu[0])) $((main_y + file_menu[1])) click 1
    sleep 2
    shot 10-host-menu-while-prompt
    menu_after="$(area_digest 10-host-menu-while-prompt $((main_x + file_menu_area[0])) \
      $((main_y + file_menu_area[1])) "${file_menu_area[2]}" "${file_menu_area[3]}")"
    [ "$menu_after" != "$menu_before" ] && host_answers="yes"
    xdotool key Escape
    sleep 0.5
    xdotool windowactivate --sync "$box" 2>/dev/null || xdotool windowfocus "$box" 2>/dev/null || true
    sleep 0.3
    xdotool key Return
    sleep 2
    xwininfo -id "$box" 2>/dev/null | grep -q IsViewable || box_answered="yes"
    shot 11-prompt-answered
  fi
fi

alive="no"
running && alive="yes"
x_errors="$(cat "$out"/qtractor-*.log | grep -c -i -e "X Error" -e "BadWindow" -e "BadDrawable" || true)"
stop_qtractor

echo
echo "Qtractor $(dpkg-query -W -f '${Version}' qtractor 2>/dev/null || echo '(version unknown)'), display $DISPLAY"
echo "first title:                  $first_title"
echo "instrument editor opened:     $(verdict "$editor_colours_1")"
echo "keyboard after a knob click:  $focus_after_click"
if [ "$space_in_main" = yes ]; then
  echo "Space then started the transport: $space_started"
else
  echo "Space then started the transport: $space_started (not a verdict: Space in Qtractor's own main window"
  echo "                              did not start it here either, see 01b-space-in-main-*.png)"
fi
echo "session saved, with a chunk:  $saved, $chunk_saved"
echo "reopened title:               $reopened_title"
echo "  ... without [modified]:     $reopened_clean"
echo "editor opened again:          $(verdict "$editor_colours_2") (see 06-editor-reopened.png for the preset field)"
echo "title after the editor opened: $later_title"
echo "Sound MAP shown:              $map_shown"
echo "  above the main window after a click on it: $map_above_main"
echo "  above its editor's window:  $map_above_editor"
echo "prompt shown:                 $box_shown"
echo "  host answered meanwhile:    $host_answers"
echo "  prompt gone after Return:   $box_answered"
echo "Qtractor still running:       $alive"
echo "X errors in Qtractor's logs:  $x_errors"
passed=1
((editor_colours_1 >= drawn_colours && editor_colours_2 >= drawn_colours)) || passed=0
# Where Space cannot start this Qtractor's transport at all, the keyboard's
# place after the click stands in for it.
if [ "$space_in_main" = yes ]; then
  [ "$space_started" = yes ] || passed=0
else
  [ "$keyboard_with_host" = yes ] || passed=0
fi
[ "$saved" = yes ] && [ "$reopened_clean" = yes ] && [ "$map_shown" = yes ] &&
  [ "$map_above_main" = yes ] && [ "$host_answers" = yes ] && [ "$box_answered" = yes ] && [ "$alive" = yes ] &&
  [ "$x_errors" = 0 ] || passed=0
rig_finish "$passed"
