#!/usr/bin/env bash
# Tries the built instrument in Qtractor (Debian's `qtractor`), a host that
# makes every editor call on its own GUI thread, repeatably: a private
# Qtractor set-up, a JACK server of its own (`jackd -d dummy`), a session with
# the instrument on a MIDI track that holds a clip (A3 held 1.5 s every 2 s
# and controller 20 rising over each 2 s, for a minute), Qtractor's GUI on an
# Xvfb display of its own under a window manager (openbox: it raises a
# clicked window and keeps transient windows above their owners, as a desktop
# does), driven with xdotool as a user does:
#   1. the sound of a note: Space in Qtractor's main window starts the
#      transport (Qtractor is on the JACK server) while jack_rec records
#      Qtractor's master output: silent before, sounding after the start?
#   2. the instrument's editor opened by a double click on the plug-in in the
#      track's list: drawn? The CUTOFF knob turned a little and clicked, then
#      Space: which window has the keyboard after the click, and does Space
#      start the transport? Qtractor starts it from its main window only, not
#      from any plug-in window (its own parameter form and other plug-ins'
#      editors alike): the same Space after a click on the plug-in window's
#      title bar is the control; then a click on the main window and Space
#      again.
#   3. MIDI learn: the Learn button, the CUTOFF knob, the transport played
#      (the clip's controller 20), Learn off: is the assignment written to the
#      control map, and does the knob follow the controller when the
#      transport plays again?
#   4. the session saved (Ctrl+S), Qtractor quit and started again on it: is
#      the reopened session's title free of "[modified]"? The editor opened
#      again: does the preset field show the edited sound's mark? Does the
#      knob still follow the controller?
#   5. our windows and the host's (tools/tryout/rig.sh): with the Sound MAP
#      and a box (the Import file chooser) open, a click on Qtractor's main
#      window, which goes above its plug-in window: do both stay above the
#      plug-in window, and above both once a click raises the plug-in window
#      again? The plug-in window closed (Alt+F4, as its close button): is no
#      window of ours left on screen? (Closing it closes the editor, and with
#      it our windows.)
#   6. a prompt of the editor (the about box): does Qtractor keep repainting
#      and answering while it shows (its File menu opens)? Answered with
#      Return: does it go?
# Where the machine has no ALSA sequencer (/dev/snd/seq), a small stand-in
# (alsa_seq_standin.c, built here with cc) is preloaded into Qtractor, which
# gives up its whole engine, JACK included, without a sequencer; its MIDI
# tracks feed their plug-ins from Qtractor's own queue all the same.
# How Qtractor is set up and driven is in qtractor_host.sh (its configuration
# Qtractor.conf, the session session.qtr, the clip write_clip.py beside it);
# what every try-out shares in tools/tryout/rig.sh.
# Screenshots (PNG), the logs, the recording and the sessions go to
# $TARN_TEST_OUTPUT/qtractor (default build/test-output/qtractor); a summary
# ends the run. Not part of the suite: it needs Qtractor and takes two
# minutes.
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
editor_place=(580 430)   # where the editor window is moved
rest_point=(1590 1190)   # an empty place of the screen for the pointer
learnt_controller=20     # the controller of the clip
cutoff_parameter=26      # CUTOFF's host parameter

rig_name=try_in_qtractor
# shellcheck source=tools/tryout/rig.sh
. "$root/tools/tryout/rig.sh"
# shellcheck source=tools/qtractor/qtractor_host.sh
. "$here/qtractor_host.sh"

rig_require qtractor:qtractor jackd:jackd2 jack_wait:jackd2 jack_rec:jackd2 openbox:openbox xdotool:xdotool \
  import:imagemagick convert:imagemagick identify:imagemagick Xvfb:xvfb xwininfo:x11-utils xprop:x11-utils cc:gcc \
  python3:python3-minimal
[ -f "$build/plugins/TarnV2.so" ] ||
  rig_fail "$build/plugins/TarnV2.so is missing: cmake --build $build --target TarnV2"

rig_make_scratch tarn-qtractor
jack_pid=""
# shellcheck disable=SC2317 # called by the trap
cleanup() {
  stop_qtractor
  rig_cleanup "$jack_pid"
}
trap cleanup EXIT
qtractor_setup
rig_start_xvfb "$screen"
rig_start_wm

start_qtractor qtractor-1.log
echo "Qtractor is up on $DISPLAY"
first_title="$(title_of "$main_window")"
shot 01-session
# 1. The sound of a note: Qtractor's output recorded while the transport
# plays from its main window, before anything else has sounded.
recording="$out/04-master-output.wav"
jack_rec -f "$recording" -d 5 Qtractor:Master/out_1 Qtractor:Master/out_2 >"$out/jack_rec.log" 2>&1 &
rec_pid=$!
sleep 1
play_for 3
wait "$rec_pid" 2>/dev/null || true
level_before="-inf"
level_playing="-inf"
if [ -s "$recording" ]; then
  level_before="$(level_of "$recording" 0 0.8)"
  level_playing="$(level_of "$recording" 1.5 4)"
fi
note_sounds="no"
[ "$level_before" = "-inf" ] && [ "$level_playing" != "-inf" ] &&
  python3 -c "import sys; sys.exit(0 if float('$level_playing') > -50 else 1)" && note_sounds="yes"

# Space in Qtractor's main window, watched on its time display.
xdotool windowactivate --sync "$main_window" 2>/dev/null || true
xdotool mousemove $((main_x + track_view[0])) $((main_y + track_view[1])) click 1 mousemove "${rest_point[@]}"
sleep 0.5
space_in_main="no"
space_starts_transport 01b-space-in-main && space_in_main="yes"

# 2. The editor.
editor_colours_1=0
open_editor 02-editor && editor_colours_1="$(editor_colours 02-editor "$ex" "$ey")"
echo "editor: $(verdict "$editor_colours_1")"

# The knob, then Space.
space_started="no"
space_from_title="no"
space_back_in_main="no"
focus_after_click="(no editor)"
keyboard_with_host="no"
if [ -n "$editor_window" ]; then
  cx=$((ex + cutoff_centre[0]))
  cy=$((ey + cutoff_centre[1]))
  # Turned a little (so the saved sound differs from its preset), then clicked.
  drag "$cx" "$cy" "0 -20" "10 -25" "20 -22"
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
  # The control: the plug-in window given the keyboard by its title bar,
  # which no window of ours is part of.
  read -r wx wy ww _ <<<"$(geometry_of "$editor_window")"
  xdotool mousemove $((wx + ww / 2)) $((wy - 10)) click 1 mousemove "${rest_point[@]}"
  sleep 0.5
  space_starts_transport 03b-space-after-title-click && space_from_title="yes"
  # Back in the main window.
  xdotool mousemove $((main_x + track_view[0])) $((main_y + track_view[1])) click 1 mousemove "${rest_point[@]}"
  sleep 0.5
  space_starts_transport 03c-space-back-in-main && space_back_in_main="yes"
fi

# 3. MIDI learn: the Learn button, the knob, the clip's controller.
learnt="no"
knob_followed="no"
if [ -n "$editor_window" ]; then
  xdotool windowactivate --sync "$editor_window" 2>/dev/null || true
  xdotool mousemove $((ex + learn_button[0])) $((ey + learn_button[1])) click 1
  sleep 0.5
  xdotool mousemove $((ex + cutoff_centre[0])) $((ey + cutoff_centre[1])) click 1 mousemove "${rest_point[@]}"
  sleep 1.5
  shot 05-learn-window
  play_for 2.5
  shot 05b-learnt
  xdotool windowactivate --sync "$editor_window" 2>/dev/null || true
  xdotool mousemove $((ex + learn_button[0])) $((ey + learn_button[1])) click 1 mousemove "${rest_point[@]}"
  sleep 1
  grep -lq "type=\"cc\" id=\"$learnt_controller\"" "$TARN_DATA_DIR"/control/*.xml 2>/dev/null &&
    grep -q "param=\"$cutoff_parameter\"" "$TARN_DATA_DIR"/control/*.xml && learnt="yes"
  knob_follows 05c-knob-follows && knob_followed="yes"
fi

# 4. Saved, quit, started again.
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
shot 06-reopened
reopened_title="$(title_of "$main_window")"
reopened_clean="no"
[[ "$reopened_title" != *"[modified]"* ]] && reopened_clean="yes"
editor_colours_2=0
open_editor 07-editor-reopened && editor_colours_2="$(editor_colours 07-editor-reopened "$ex" "$ey")"
later_title="$(title_of "$main_window")"
knob_followed_again="no"
[ -n "$editor_window" ] && knob_follows 07b-knob-follows-reopened && knob_followed_again="yes"

# 5. Our windows and the host's: above it after a click on its main window;
# none left on screen when the plug-in window goes.
above_host="no: no editor"
above_again="$above_host"
left_on_screen="(not tried)"
back_with_editor="(not tried)"
if [ -n "$editor_window" ]; then
  rig_check_above_host 08-our-windows
  rig_check_hidden_with_editor 09-editor-closed
  # Whatever came back goes: the chooser cancelled, the map toggled off.
  if [ -n "$(our_windows)" ] && [ -n "$editor_window" ]; then rig_close_our_windows; fi
fi

# 6. A prompt: the about box, while the host is used.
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
  shot 10-prompt
  if [ -n "$box" ]; then
    box_shown="yes ($(title_of "$box"))"
    menu_before="$(area_digest 10-prompt $((main_x + file_menu_area[0])) $((main_y + file_menu_area[1])) \
      "${file_menu_area[2]}" "${file_menu_area[3]}")"
    xdotool mousemove $((main_x + file_menu[0])) $((main_y + file_menu[1])) click 1
    sleep 2
    shot 11-host-menu-while-prompt
    menu_after="$(area_digest 11-host-menu-while-prompt $((main_x + file_menu_area[0])) \
      $((main_y + file_menu_area[1])) "${file_menu_area[2]}" "${file_menu_area[3]}")"
    [ "$menu_after" != "$menu_before" ] && host_answers="yes"
    xdotool key Escape
    sleep 0.5
    xdotool windowactivate --sync "$box" 2>/dev/null || xdotool windowfocus "$box" 2>/dev/null || true
    sleep 0.3
    xdotool key Return
    sleep 2
    xwininfo -id "$box" 2>/dev/null | grep -q IsViewable || box_answered="yes"
    shot 12-prompt-answered
  fi
fi

alive="no"
running && alive="yes"
x_errors="$(x_errors_in "$out"/qtractor-*.log)"
stop_qtractor

echo
echo "Qtractor $(package_version qtractor), display $DISPLAY"
echo "first title:                  $first_title"
echo "a note's sound (jack_rec):    before the start $level_before dBFS, playing $level_playing dBFS: $note_sounds"
echo "Space in the main window started the transport: $space_in_main"
echo "instrument editor opened:     $(verdict "$editor_colours_1")"
echo "keyboard after a knob click:  $focus_after_click"
echo "Space then started the transport: $space_started; after a click on the plug-in window's title bar"
echo "                              (the control, no window of ours): $space_from_title; back in the main window: $space_back_in_main"
echo "MIDI learn: controller $learnt_controller written for CUTOFF: $learnt; the knob follows it: $knob_followed"
echo "session saved, with a chunk:  $saved, $chunk_saved"
echo "reopened title:               $reopened_title"
echo "  ... without [modified]:     $reopened_clean"
echo "editor opened again:          $(verdict "$editor_colours_2") (see 07-editor-reopened.png for the preset field)"
echo "title after the editor opened: $later_title"
echo "  the knob follows the learnt controller: $knob_followed_again"
echo "Sound MAP and file chooser after a click on Qtractor's main window,"
echo "  above the plug-in window:   $above_host"
echo "  above both once the plug-in window is raised again: $above_again"
echo "our windows left on screen with the plug-in window closed: $left_on_screen"
echo "  with the editor again:      $back_with_editor"
echo "prompt shown:                 $box_shown"
echo "  host answered meanwhile:    $host_answers"
echo "  prompt gone after Return:   $box_answered"
echo "Qtractor still running:       $alive"
echo "X errors in Qtractor's logs:  $x_errors"
passed=1
((editor_colours_1 >= drawn_colours && editor_colours_2 >= drawn_colours)) || passed=0
# Space after a click in the editor: the keyboard with Qtractor's window, and
# the transport started by Space, or not started from the plug-in window
# whatever holds it (the control), and started again from the main window.
[ "$space_in_main" = yes ] && [ "$keyboard_with_host" = yes ] && [ "$space_back_in_main" = yes ] || passed=0
[ "$space_started" = yes ] || [ "$space_from_title" = no ] || passed=0
[ "$note_sounds" = yes ] && [ "$learnt" = yes ] && [ "$knob_followed" = yes ] &&
  [ "$knob_followed_again" = yes ] || passed=0
[ "$saved" = yes ] && [ "$reopened_clean" = yes ] || passed=0
[ "$above_host" = yes ] && [ "$above_again" = yes ] && [ "$left_on_screen" = none ] || passed=0
[ "$back_with_editor" = yes ] || [ "$back_with_editor" = "closed with it" ] || passed=0
[ "$host_answers" = yes ] && [ "$box_answered" = yes ] && [ "$alive" = yes ] && [ "$x_errors" = 0 ] || passed=0
rig_finish "$passed"
