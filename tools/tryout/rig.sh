# What the host try-outs (tools/ardour/try_in_ardour.sh,
# tools/qtractor/try_in_qtractor.sh) share: sourced by both, after they set
#   rig_name        the script's name, for its messages
#   out             the folder for screenshots and logs
#   drawn_colours   fewer distinct colours than this in the editor: not drawn
#   rest_point      an empty place of the screen for the pointer
# and, once the host is started, its process in `host_pid` (`running` says
# whether it still runs). The checks
# of our windows against the host's (rig_check_above_host,
# rig_check_hidden_with_editor) also read
#   main_window, main_x, main_y    the host's main window and its client area's corner
#   host_empty_places              places of that client area where a click changes nothing ("x y")
#   editor_window, ex, ey          the host's window that holds the editor, and the editor's corner
# and call the script's `hide_editor` and `show_editor`.
# shellcheck shell=bash
# shellcheck disable=SC2034,SC2154 # the sourcing script sets and reads these names

# The editor: its size, and places in it relative to its top left corner,
# the same in every host.
editor_width=1016
editor_height=743
cutoff_centre=(668 256) # the closed panel's CUTOFF knob (42 x 41 at 647, 31 + 205)
map_toggle=(690 12)     # the top bar's Map toggle
learn_button=(944 12)   # the top bar's Learn button
import_button=(436 12)  # the top bar's Import button: opens a file chooser
about_zone=(142 496)    # the keyboard panel's logo: shows the about box

# The script's options: --keep leaves the scratch folder in place (`keep`).
keep=0
[ "${1:-}" = "--keep" ] && keep=1
xvfb_pid=""
wm_pid=""
host_pid=""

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

# The end of the try-out (the script's EXIT trap, after it stopped the host
# as it must): the given processes, the host, the window manager and the X
# server stopped; the scratch folder removed unless --keep.
rig_cleanup() { # pids...
  local pid
  for pid in "$@" "$host_pid" "$wm_pid" "$xvfb_pid"; do
    if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi
  done
  if ((keep)); then echo "scratch folder kept: $scratch"; else rm -rf "$scratch"; fi
}

# Whether the host still runs (an exited child stays a zombie until waited for).
running() {
  local state
  [ -n "$host_pid" ] || return 1
  state="$(ps -o stat= -p "$host_pid" || true)"
  [[ -n "$state" && "$state" != Z* ]]
}

# An X server of its own, exported as DISPLAY; its process in `xvfb_pid`.
# Its number is drawn at random from 100-899 rather than the first free one:
# servers of other users of the machine need not share this /tmp, where the
# lock files that make a number taken lie, while the abstract sockets clients
# reach first are shared; a number another server holds shows in the log as
# "server already running", and the next number is tried.
rig_start_xvfb() { # screen [Xvfb options...]
  local screen="$1" number
  shift
  for _ in $(seq 10); do
    number=$((100 + RANDOM % 800))
    exec 3>"$scratch/display"
    Xvfb ":$number" -displayfd 3 -screen 0 "$screen" "$@" -nolisten tcp >"$out/xvfb.log" 2>&1 &
    xvfb_pid=$!
    exec 3>&-
    for _ in $(seq 50); do
      [ -s "$scratch/display" ] && break
      kill -0 "$xvfb_pid" 2>/dev/null || break
      sleep 0.1
    done
    if [ -s "$scratch/display" ] && ! grep -q "already running" "$out/xvfb.log"; then
      DISPLAY=":$(cat "$scratch/display")"
      export DISPLAY
      return
    fi
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  done
  rig_fail "Xvfb did not start (see $out/xvfb.log)"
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

# The window manager (openbox: it raises a clicked window and keeps transient
# windows above their owners, as a desktop does); its process in `wm_pid`.
rig_start_wm() {
  openbox --sm-disable >"$out/openbox.log" 2>&1 &
  wm_pid=$!
  sleep 1
}

# A click on a button at the right end of the window manager's title bar over
# `window` (openbox's default layout ends in iconify, maximise and close; its
# title bar is the frame's top), the pointer then at rest.
rig_click_title_button() { # window close|iconify
  local x y w offset top
  read -r x y w _ <<<"$(geometry_of "$1")"
  top="$(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.*= *[0-9]*, *[0-9]*, *\([0-9]*\),.*/\1/p')"
  case "$2" in
    close) offset=10 ;;
    iconify) offset=43 ;;
  esac
  xdotool mousemove $((x + w - offset)) $((y - ${top:-20} / 2)) click 1 mousemove "${rest_point[@]}"
}

# Asks the window manager to close `window`, as a task bar does (even while
# it is minimised): _NET_CLOSE_WINDOW to the root window.
rig_close_as_task_bar() { # window
  python3 - "$1" <<'EOF'
import ctypes
import sys

x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
x.XFlush.argtypes = [ctypes.c_void_p]
x.XCloseDisplay.argtypes = [ctypes.c_void_p]


class ClientMessage(ctypes.Structure):  # XClientMessageEvent, padded to an XEvent
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 12)]


display = x.XOpenDisplay(None)
message = ClientMessage()
message.type = 33  # ClientMessage
message.window = int(sys.argv[1])
message.message_type = x.XInternAtom(display, b"_NET_CLOSE_WINDOW", 0)
message.format = 32
message.data[1] = 2  # from a pager or task bar
redirect_and_notify = (1 << 20) | (1 << 19)
x.XSendEvent(display, x.XDefaultRootWindow(display), 0, redirect_and_notify, ctypes.byref(message))
x.XFlush(display)
x.XCloseDisplay(display)
EOF
}

# The state the window manager keeps of `window`: Normal, Iconic (minimised)
# or nothing (withdrawn).
wm_state_of() { xprop -id "$1" WM_STATE 2>/dev/null | sed -n 's/.*window state: *//p' | head -n 1; }
# The titles of our windows (shown or not) that the window manager keeps
# minimised, in quotes on one line; "none" without any.
our_minimised_titles() {
  local id titles
  titles="$(for id in $(xdotool search --class '^TarnV2$' 2>/dev/null); do
    [ "$(wm_state_of "$id")" = Iconic ] && echo "\"$(title_of "$id")\""
  done | sort | paste -sd ' ')"
  echo "${titles:-none}"
}

# Gives `window` the keyboard (raised by the window manager), then the keys.
press_keys() { # window keys...
  local window="$1"
  shift
  xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
  sleep 0.3
  xdotool key "$@"
}

# A drag with the left button from x, y through the given steps ("dx dy",
# relative to x, y), 0.1 s apart, released at the last.
drag() { # x y steps...
  local x="$1" y="$2" step dx dy
  shift 2
  xdotool mousemove "$x" "$y" mousedown 1
  for step in "$@"; do
    read -r dx dy <<<"$step"
    sleep 0.1
    xdotool mousemove "$((x + dx))" "$((y + dy))"
  done
  sleep 0.2
  xdotool mouseup 1
}

# Absolute x and y of a window's client area.
origin_of() { # window
  xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF } END { print x, y }'
}
# Absolute x, y, width and height of a window's client area.
geometry_of() { # window
  xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
    /^ *Width/ { w = $NF } /^ *Height/ { h = $NF } END { print x, y, w, h }'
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
    if (($(printf '%d' "$entry") == $1)); then
      echo "$rank"
      return
    fi
    rank=$((rank + 1))
  done
  echo -1
}
# The viewable windows of ours (WM_CLASS TarnV2: the Sound MAP, boxes,
# choosers, the learn window), one id a line.
our_windows() { xdotool search --onlyvisible --class '^TarnV2$' 2>/dev/null || true; }
# Their titles in quotes, sorted, on one line; "none" without any.
our_window_titles() {
  local id titles
  titles="$(for id in $(our_windows); do echo "\"$(title_of "$id")\""; done | sort | paste -sd ' ')"
  echo "${titles:-none}"
}

# A point of the host's main window (from host_empty_places) that none of the
# given windows covers, with a margin for their frames: its absolute x and y.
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
    ((covered)) || {
      echo "$px $py"
      return
    }
  done
  read -r px py <<<"${host_empty_places[0]}"
  echo "$((main_x + px)) $((main_y + py))"
}

# Our windows against the host's: with the Sound MAP and a box (the Import
# file chooser) open,
# a click on an empty place of the host's main window, which the window
# manager raises; then a click on the title bar of the host's window that
# holds the editor, which raises that again. Our windows go with the
# editor's window: after the first click each is above it (and so above the
# main window where the host keeps the editor's window above its main
# window, as Ardour does), after the second above both. Sets map_window and
# box_window (empty when one did not come), above_host after the first click
# and above_again after the second: "yes", or "no" with the titles of our
# windows that are not above. Pictures <label>-open, <label>-host-clicked
# and <label>-editor-raised.
rig_check_above_host() { # label
  local id hx hy wx wy ww before
  map_window=""
  box_window=""
  above_host="no: the Sound MAP or the file chooser did not show"
  above_again="$above_host"
  if [ -z "$(wait_for_window "^Sound MAP$" 0)" ]; then
    xdotool mousemove $((ex + map_toggle[0])) $((ey + map_toggle[1])) click 1 mousemove "${rest_point[@]}"
  fi
  map_window="$(wait_for_window "^Sound MAP$" 20)"
  sleep 1
  # Then the chooser, from the top bar, which the map (by the editor's
  # corner) leaves free; while it shows the editor takes no click.
  before="$(our_windows)"
  xdotool mousemove $((ex + import_button[0])) $((ey + import_button[1])) click 1 mousemove "${rest_point[@]}"
  for _ in $(seq 20); do
    for id in $(our_windows); do grep -qx "$id" <<<"$before" || box_window="$id"; done
    [ -n "$box_window" ] && break
    sleep 0.5
  done
  sleep 1
  shot "$1-open"
  [ -n "$map_window" ] && [ -n "$box_window" ] || return 0
  read -r hx hy <<<"$(host_point_outside "$map_window" "$box_window" "$editor_window")"
  xdotool mousemove "$hx" "$hy" click 1 mousemove "${rest_point[@]}"
  sleep 1.5
  shot "$1-host-clicked"
  above_host="$(ours_above "$editor_window")"
  read -r wx wy ww _ <<<"$(geometry_of "$editor_window")"
  xdotool mousemove $((wx + ww / 2)) $((wy - 10)) click 1 mousemove "${rest_point[@]}"
  sleep 1.5
  shot "$1-editor-raised"
  above_again="$(ours_above "$editor_window" "$main_window")"
}
# "yes" when the map and the chooser are above each of the given windows in the
# stacking order, else "no" with the titles of those that are not.
ours_above() { # windows...
  local id window below=""
  for id in "$map_window" "$box_window"; do
    for window in "$@"; do
      if (($(stack_rank "$id") <= $(stack_rank "$window"))); then
        below+="\"$(title_of "$id")\" "
        break
      fi
    done
  done
  if [ -z "$below" ]; then echo yes; else echo "no: ${below}not above"; fi
}

# Closes what is open of ours after the checks: the boxes with Escape, the
# Sound MAP with the top bar's Map toggle.
rig_close_our_windows() {
  local id
  for id in $(our_windows); do
    [ "$(title_of "$id")" = "Sound MAP" ] && continue
    press_keys "$id" Escape
  done
  # A click right after a box closes can go to the window manager's focus
  # change instead of the toggle: click again until the map has gone.
  local tries
  for ((tries = 0; tries < 3; ++tries)); do
    [ -n "$(wait_for_window "^Sound MAP$" 0)" ] || break
    xdotool mousemove $((ex + map_toggle[0])) $((ey + map_toggle[1])) click 1 mousemove "${rest_point[@]}"
    sleep 1.5
  done
  sleep 1
}

# Our windows while the host hides the editor, with the Sound MAP and the
# file chooser open (rig_check_above_host): the script's `hide_editor` hides or
# closes the host's window, `show_editor` shows the editor again (and sets
# editor_window, ex and ey); both are given the label. Sets left_on_screen: "none", or the titles of
# our windows still viewable; and back_with_editor: whether the map and the
# chooser show again with the editor ("yes", "no", or "closed with it" where the
# host closed the editor, which closes its windows). Pictures <label>-hidden
# and <label>-shown.
rig_check_hidden_with_editor() { # label
  local open shown
  open="$(our_window_titles)"
  hide_editor "$1"
  sleep 2
  shot "$1-hidden"
  left_on_screen="$(our_window_titles)"
  show_editor "$1"
  sleep 2
  shot "$1-shown"
  shown="$(our_window_titles)"
  if [ "$shown" = "$open" ]; then
    back_with_editor="yes"
  elif [ "$shown" = none ] && ! xwininfo -id "${map_window:-0}" >/dev/null 2>&1; then
    back_with_editor="closed with it"
  else
    back_with_editor="no ($shown)"
  fi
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

# The level of a stretch of a recording (16-bit WAV), in dBFS ("-inf" for silence).
level_of() { # wav from-seconds to-seconds
  python3 - "$@" <<'EOF'
import array
import math
import sys
import wave

with wave.open(sys.argv[1]) as w:
    rate, channels = w.getframerate(), w.getnchannels()
    w.setpos(int(float(sys.argv[2]) * rate))
    frames = w.readframes(int((float(sys.argv[3]) - float(sys.argv[2])) * rate))
samples = array.array("h", frames)
power = sum(x * x for x in samples) / max(1, len(samples))
print("%.1f" % (10 * math.log10(power / 32768.0**2)) if power > 0 else "-inf")
EOF
}

# The X errors the host's logs report.
x_errors_in() { # logs...
  cat "$@" | grep -c -i -e "X Error" -e "BadWindow" -e "BadDrawable" || true
}

# The installed version of a Debian package.
package_version() { # package
  dpkg-query -W -f '${Version}' "$1" 2>/dev/null || echo '(version unknown)'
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
