# How the Qtractor try-out (try_in_qtractor.sh) drives Qtractor: its set-up
# (the sequencer stand-in where the machine has none, a JACK server of its
# own, Qtractor's configuration beside this file, the session made from
# session.qtr with the clip of write_clip.py), starting and stopping it, its
# plug-in window, its transport. Sourced after tools/tryout/rig.sh, with the
# names the script sets (session_name, learnt_controller and Qtractor's
# places).
# shellcheck shell=bash
# shellcheck disable=SC2034,SC2154 # the sourcing script sets and reads these names

# Sets up everything Qtractor needs before it starts: `preload` names the
# sequencer stand-in ("" where there is a sequencer), `session` the session.
qtractor_setup() {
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

  # Qtractor's own configuration: no auto-save (no crash-recovery
  # question), a double click on a plug-in opens its own editor (not
  # Qtractor's form of sliders), Qt's dialogs.
  cp "$here/Qtractor.conf" "$XDG_CONFIG_HOME/rncbc.org/Qtractor.conf"

  # The session: one MIDI track with the instrument and the clip, made
  # fresh (no state chunk).
  session_dir="$scratch/session"
  session="$session_dir/$session_name.qtr"
  mkdir -p "$session_dir"
  sed -e "s|@NAME@|$session_name|g" -e "s|@DIR@|$session_dir|g" -e "s|@VST@|$LXVST_PATH|g" \
    "$here/session.qtr" >"$session"
  cp "$session" "$out/session-made.qtr"
  python3 "$here/write_clip.py" "$session_dir/$session_name.mid" "$learnt_controller"
}

# Qtractor asks before it quits on a signal; nothing here must be kept.
stop_qtractor() {
  if [ -n "$host_pid" ]; then
    kill -KILL "$host_pid" 2>/dev/null || true
    wait "$host_pid" 2>/dev/null || true
    host_pid=""
  fi
}

# Starts Qtractor on the session and waits for its main window; sets
# main_window, main_x and main_y.
start_qtractor() { # log
  if [ -n "$preload" ]; then
    LD_PRELOAD="$preload" qtractor "$session" >"$out/$1" 2>&1 &
  else
    qtractor "$session" >"$out/$1" 2>&1 &
  fi
  host_pid=$!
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

# Plays the transport from Qtractor's main window for `seconds` and stops it.
play_for() { # seconds
  xdotool windowactivate --sync "$main_window" 2>/dev/null || true
  xdotool mousemove $((main_x + track_view[0])) $((main_y + track_view[1])) click 1 mousemove "${rest_point[@]}"
  sleep 0.3
  xdotool key space
  sleep "$1"
  xdotool key space
  sleep 0.5
}
# Whether the CUTOFF knob moves while the transport plays (the clip's
# controller, once learnt, turns it): two pictures of it, 0.75 s apart.
# Pictures `label`-a and `label`-b.
knob_follows() { # label
  local first second
  xdotool windowactivate --sync "$main_window" 2>/dev/null || true
  xdotool mousemove $((main_x + track_view[0])) $((main_y + track_view[1])) click 1 mousemove "${rest_point[@]}"
  sleep 0.3
  xdotool key space
  sleep 1
  shot "$1-a"
  sleep 0.75
  shot "$1-b"
  xdotool key space
  sleep 0.5
  first="$(area_digest "$1-a" $((ex + cutoff_centre[0] - 21)) $((ey + cutoff_centre[1] - 20)) 42 41)"
  second="$(area_digest "$1-b" $((ex + cutoff_centre[0] - 21)) $((ey + cutoff_centre[1] - 20)) 42 41)"
  [ "$first" != "$second" ]
}
# Qtractor's ways with the editor's window: Alt+F4 (what its close button
# does) closes the editor; a double click on the plug-in's entry opens it.
hide_editor() {
  xdotool windowactivate --sync "$editor_window" 2>/dev/null || true
  sleep 0.3
  xdotool key alt+F4
}
show_editor() { open_editor "$1-editor" || true; }
