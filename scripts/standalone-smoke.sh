#!/usr/bin/env bash
# Starts the built Standalone on virtual X displays (xvfb-run), each time with a scratch home
# folder and no audio device, and asks it to quit the way a terminal's Ctrl+C does (SIGINT:
# JUCE's application quits through its message loop, deleting the window and the editor) or
# the way a user closes it (Alt+F4 under the window manager, which stores the plug-in's state):
#
# 1. On a 1280 × 1024 display with no window manager: its window with the editor shows, it runs
#    a few seconds and quits cleanly.
# 2. On 1366 × 768 and on 1024 × 600, with a window manager (openbox) as on a desktop, bare and
#    again with a panel (tint2, 30 px along the bottom; on 1024 × 600 also a 24 px strip at the
#    top that openbox keeps clear): opened for the first time and again from the settings it
#    stored, the whole window lies inside the desktop's work area (_NET_WORKAREA), and the
#    window manager holds its smallest and largest size and its proportions (WM_NORMAL_HINTS);
#    asked to make the window smaller than that, it keeps the smallest.
# 3. Made large and moved on a 2400 × 1600 display and closed, then opened from those settings
#    on 1024 × 600 with the panel and the top strip: it fits there too; closed there and opened
#    on 2400 × 1600 again, it has the large size it was given (to the few pixels the window
#    manager may round it by when it places it).
# 4. On 1280 × 1024 with the window manager, killed after a change (SIGKILL, as a crash or a
#    power cut ends it): its Gain knob dragged and its window moved, it is killed once its
#    settings file holds both (the script waits for the file, not for a time); the file is whole,
#    and the Standalone reopens where it was moved, with the state written before the kill.
#
# Fails on a crash, a window that never shows or does not fit, missing limits, a hang on
# quitting, a change the kill lost or a non-zero exit. Takes about a minute (a first start on a
# fresh machine, which builds the font cache, may take longer: each window gets 60 s to show).
# Usage: scripts/standalone-smoke.sh [path of the Standalone executable]
# Environment: BRIMVATTER_BUILD_DIR (default build/), where the executable is looked for;
# BRIMVATTER_SMOKE_PICTURES=<folder> writes a picture of each small display there
# (standalone-1366x768.png, standalone-1024x600.png, standalone-1024x600-smallest.png,
# standalone-1366x768-panel.png, standalone-1024x600-panel-margin.png,
# standalone-1024x600-panel-margin-smallest.png, standalone-1024x600-from-2400x1600.png,
# standalone-no-audio-output.png;
# needs ImageMagick's import).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${BRIMVATTER_BUILD_DIR:-$root/build}"

if [ "${1:-}" = --stage ]; then
  shift
  stage=$1 app=$2 home=$3 desktop=${4:-bare}
else
  stage=""
  app="${1:-}"
  if [ -z "$app" ]; then
    app=$(find "$build/Brimvatter_artefacts" -path '*/Standalone/Brimvatter' -type f -perm -u+x 2>/dev/null | head -n 1 || true)
  fi
  if [ -z "$app" ] || [ ! -x "$app" ]; then
    echo "standalone-smoke: no Standalone executable found (build it first, or name it)" >&2
    exit 2
  fi
  app=$(cd "$(dirname "$app")" && pwd)/$(basename "$app")
fi

# The top level runs each stage on a virtual display of its own size.
if [ -z "$stage" ]; then
  for tool in xvfb-run openbox tint2 xdotool xwininfo xprop; do
    command -v "$tool" >/dev/null || { echo "standalone-smoke: $tool is missing (scripts/install-deps.sh installs it)" >&2; exit 2; }
  done
  homes=$(mktemp -d)
  trap 'rm -rf "$homes"' EXIT
  on_display()
  {
    local size=$1
    shift
    xvfb-run -a -s "-screen 0 ${size}x24 -nolisten tcp" "$0" --stage "$@"
  }
  mkdir "$homes"/plain "$homes"/1366 "$homes"/1024 "$homes"/1366-panel "$homes"/1024-panel "$homes"/large "$homes"/kill
  on_display 1280x1024 plain "$app" "$homes/plain"
  on_display 1366x768 screen "$app" "$homes/1366" bare
  on_display 1024x600 screen "$app" "$homes/1024" bare
  on_display 1366x768 screen "$app" "$homes/1366-panel" panel
  on_display 1024x600 screen "$app" "$homes/1024-panel" panel-margin
  on_display 2400x1600 grow "$app" "$homes/large" bare
  on_display 1024x600 restore "$app" "$homes/large" panel-margin
  on_display 2400x1600 return "$app" "$homes/large" bare
  on_display 1280x1024 kill "$app" "$homes/kill" bare
  echo "standalone-smoke: all runs passed"
  exit 0
fi

size=$(xdpyinfo 2>/dev/null | sed -n 's/.*dimensions: *\([0-9]*x[0-9]*\) pixels.*/\1/p' || true)
log="$home/standalone.log"
pid=""
wm=""
panel=""
cleanup()
{
  for p in "$pid" "$panel" "$wm"; do
    if [ -n "$p" ] && kill -0 "$p" 2>/dev/null; then
      kill -KILL "$p" 2>/dev/null || true
      wait "$p" 2>/dev/null || true
    fi
  done
}
trap cleanup EXIT
trap 'echo "standalone-smoke: unexpected failure at line $LINENO" >&2' ERR

fail()
{
  echo "standalone-smoke ($stage, $size, $desktop): $1" >&2
  echo "--- its output:" >&2
  cat "$log" >&2 || true
  exit 1
}

# The work area: the display less the panels and strips the window manager keeps clear
# ("x y width height" of the first desktop).
work_area()
{
  xprop -root _NET_WORKAREA 2>/dev/null | sed -n 's/.*= *\([0-9]*\), *\([0-9]*\), *\([0-9]*\), *\([0-9]*\).*/\1 \2 \3 \4/p' | head -n 1
}

# openbox, and for the desktops with a panel tint2 along the bottom (30 px) and, with
# "panel-margin", a 24 px strip at the top that openbox keeps clear (its <margins>).
start_window_manager()
{
  local config=() top=0 bottom=0
  case "$desktop" in
    bare) ;;
    panel) bottom=30 ;;
    panel-margin) bottom=30 top=24 ;;
    *) echo "standalone-smoke: unknown desktop $desktop" >&2; exit 2 ;;
  esac
  if [ "$top" -gt 0 ]; then
    # Openbox's own configuration (its Alt+F4 closes the window) with the strip added.
    sed "s#<top>0</top>#<top>$top</top>#" /etc/xdg/openbox/rc.xml > "$home/openbox-rc.xml"
    config=(--config-file "$home/openbox-rc.xml")
  fi
  HOME="$home" openbox --sm-disable "${config[@]}" > "$home/openbox.log" 2>&1 &
  wm=$!
  for _ in $(seq 1 200); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
  done
  if ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
    echo "standalone-smoke: openbox did not start on $size" >&2
    cat "$home/openbox.log" >&2
    exit 1
  fi

  if [ "$bottom" -gt 0 ]; then
    # A task bar only: windows keep clear of its strip (its strut).
    printf '%s\n' 'panel_items = T' "panel_size = 100% $bottom" 'panel_position = bottom center horizontal' \
      'panel_layer = top' 'panel_dock = 0' 'strut_policy = follow_size' 'autohide = 0' 'wm_menu = 0' > "$home/tint2rc"
    HOME="$home" tint2 -c "$home/tint2rc" > "$home/tint2.log" 2>&1 &
    panel=$!
  fi

  # The desktop is as meant once its work area leaves out the panel and the strip.
  local expected="0 $top ${size%x*} $(( ${size#*x} - top - bottom ))"
  for _ in $(seq 1 200); do
    [ "$(work_area)" = "$expected" ] && return 0
    sleep 0.1
  done
  echo "standalone-smoke: the work area on $size ($desktop) is \"$(work_area)\", not \"$expected\"" >&2
  cat "$home/openbox.log" "$home/tint2.log" >&2 2>/dev/null || true
  exit 1
}

# No sound card and no JACK server here: the Standalone must come up without an audio device.
window=""
start_app()
{
  # The pointer out of the way, so that no tooltip shows in the pictures.
  xdotool mousemove 0 "$(( ${size#*x} - 1 ))" 2>/dev/null || true
  HOME="$home" "$app" >> "$log" 2>&1 &
  pid=$!

  # The window: named after the plug-in, at least as wide as the editor's smallest size.
  # xwininfo walks a tree the starting application is still changing, so a window that
  # vanishes mid-walk makes it fail now and then: such a round counts as "not yet".
  window=""
  for _ in $(seq 1 600); do
    kill -0 "$pid" 2>/dev/null || break
    for id in $(xdotool search --onlyvisible --name '^Brimvatter$' 2>/dev/null || true); do
      local width
      width=$(xwininfo -id "$id" 2>/dev/null | sed -n 's/^ *Width: *//p' || true)
      if [ -n "$width" ] && [ "$width" -ge 720 ]; then window=$id; fi
    done
    [ -n "$window" ] && break
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null || { wait "$pid" && status=0 || status=$?; fail "ended (status $status) before its window showed"; }
  [ -n "$window" ] || fail "no window with the editor after 60 s"
}

quit_app()
{
  kill -0 "$pid" 2>/dev/null || { wait "$pid" && status=0 || status=$?; fail "ended (status $status) while running"; }
  kill -INT "$pid"
  for _ in $(seq 1 200); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    fail "still running 20 s after it was asked to quit"
  fi
  status=0
  wait "$pid" || status=$?
  pid=""
  [ "$status" -eq 0 ] || fail "quit with status $status"
}

# Closes the window as a user does (openbox's Alt+F4): the Standalone stores the plug-in's
# state, its editor's width with it, and quits. (Ctrl+C quits without storing it.)
close_app()
{
  kill -0 "$pid" 2>/dev/null || { wait "$pid" && status=0 || status=$?; fail "ended (status $status) while running"; }
  timeout 10 xdotool windowactivate --sync "$window" 2>/dev/null || true
  xdotool key --clearmodifiers alt+F4
  for _ in $(seq 1 200); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    fail "still running 20 s after its window was closed"
  fi
  status=0
  wait "$pid" || status=$?
  pid=""
  [ "$status" -eq 0 ] || fail "closed with status $status"
}

# x y width height of the window on the screen.
geometry()
{
  xwininfo -id "$window" 2>/dev/null | awk -F: '
    /Absolute upper-left X/ { x = $2 } /Absolute upper-left Y/ { y = $2 }
    /^ *Width/ { w = $2 } /^ *Height/ { h = $2 }
    END { printf "%d %d %d %d\n", x, y, w, h }'
}

fits()
{
  local x y w h ax ay aw ah
  read -r x y w h <<< "$(geometry)"
  read -r ax ay aw ah <<< "$(work_area)"
  [ "$w" -gt 0 ] && [ "$x" -ge "$ax" ] && [ "$y" -ge "$ay" ] && [ $((x + w)) -le $((ax + aw)) ] && [ $((y + h)) -le $((ay + ah)) ]
}

expect_fits()
{
  for _ in $(seq 1 100); do
    fits && return 0
    sleep 0.2
  done
  fail "$1: window at $(geometry) (x y width height) is not inside the work area $(work_area)"
}

# "min_w min_h max_w max_h" from the window's WM_NORMAL_HINTS, when they hold limits and
# proportions around the editor's 3:2.
limits()
{
  xprop -id "$window" WM_NORMAL_HINTS 2>/dev/null | awk '
    /program specified minimum size/ { minw = $(NF-2); minh = $NF }
    /program specified maximum size/ { maxw = $(NF-2); maxh = $NF }
    /program specified minimum aspect ratio/ { split ($NF, a, "/"); lo = a[1] / a[2] }
    /program specified maximum aspect ratio/ { split ($NF, a, "/"); hi = a[1] / a[2] }
    END { if (minw >= 720 && minh >= 480 && maxw >= minw && maxh >= minh && lo > 0 && lo <= 1.5 && hi >= 1.5)
            printf "%d %d %d %d\n", minw, minh, maxw, maxh }'
}

expect_limits()
{
  for _ in $(seq 1 100); do
    [ -n "$(limits)" ] && return 0
    sleep 0.2
  done
  fail "$1: the window manager was not given the window's limits and proportions:
$(xprop -id "$window" WM_NORMAL_HINTS 2>&1)"
}

# The text the Standalone's settings file holds for a key; empty when it holds none.
# The window's width once five readings in a row, a fifth of a second apart, agree (10 s at most).
settled_width()
{
  local last="" same=0 w
  for _ in $(seq 1 50); do
    read -r _ _ w _ <<< "$(geometry)"
    if [ "$w" = "$last" ]; then same=$((same + 1)); else same=0; last=$w; fi
    [ "$same" -ge 4 ] && break
    sleep 0.2
  done
  echo "$last"
}

stored()
{
  sed -n "s/.*<VALUE name=\"$1\" val=\"\([^\"]*\)\".*/\1/p" "$home/.config/Brimvatter.settings" 2>/dev/null | head -n 1
}

picture()
{
  [ -n "${BRIMVATTER_SMOKE_PICTURES:-}" ] || return 0
  command -v import >/dev/null || fail "BRIMVATTER_SMOKE_PICTURES needs ImageMagick's import"
  mkdir -p "$BRIMVATTER_SMOKE_PICTURES"
  import -window root "$BRIMVATTER_SMOKE_PICTURES/$1.png"
}

# Pictures of a desktop with a panel are named after it.
shown="$size"
[ "$desktop" = bare ] || shown="$size-$desktop"

case "$stage" in
  plain)
    start_app
    # The editor runs: its poll, the displays' timers, the Standalone's (silent) audio callbacks.
    sleep 3
    read -r _ _ w _ <<< "$(geometry)"
    quit_app
    echo "standalone-smoke: $size, no window manager: window $w px wide, ran and quit cleanly"
    ;;
  screen)
    start_window_manager
    start_app
    expect_fits "opened for the first time"
    expect_limits "opened for the first time"
    picture "standalone-$shown"

    # A window manager asked for less than the smallest size keeps the smallest.
    read -r min_w min_h _ <<< "$(limits)"
    timeout 10 xdotool windowsize --sync "$window" 400 300 2>/dev/null || true
    for _ in $(seq 1 50); do
      read -r _ _ w h <<< "$(geometry)"
      [ "$w" -ge "$min_w" ] && [ "$h" -ge "$min_h" ] && break
      sleep 0.2
    done
    read -r _ _ w h <<< "$(geometry)"
    [ "$w" -ge "$min_w" ] && [ "$h" -ge "$min_h" ] || fail "asked for 400 × 300, the window became $w × $h, below its smallest $min_w × $min_h"
    expect_fits "made as small as it goes"
    if [ "$size" = 1024x600 ]; then picture "standalone-$shown-smallest"; fi
    quit_app

    start_app
    expect_fits "opened again from its settings"
    expect_limits "opened again from its settings"
    quit_app
    echo "standalone-smoke: $size with a window manager ($desktop): fits opened and reopened, limits held"
    ;;
  grow)
    start_window_manager
    start_app
    timeout 10 xdotool windowsize --sync "$window" 1808 1234 2>/dev/null || true
    timeout 10 xdotool windowmove --sync "$window" 500 300 2>/dev/null || true
    for _ in $(seq 1 50); do
      read -r _ _ w _ <<< "$(geometry)"
      [ "$w" -ge 1800 ] && break
      sleep 0.2
    done
    [ "$w" -ge 1800 ] || fail "the window did not grow to 1808 px (it is $w px wide)"
    # The window manager may still correct the size to the editor's proportions (1808 or 1804 px
    # wide, as the events arrive): the width kept is the one the window settles at.
    w=$(settled_width)
    echo "$w" > "$home/large-width"
    close_app
    echo "standalone-smoke: $size: made large ($w px wide) and moved, settings stored"
    ;;
  restore)
    start_window_manager
    start_app
    expect_fits "opened from the settings of a larger display"
    expect_limits "opened from the settings of a larger display"
    picture "standalone-$size-from-2400x1600"
    close_app
    echo "standalone-smoke: $size ($desktop): opened from a larger display's settings, fits"
    ;;
  return)
    # Made smaller only to fit the small display: back on the large one it has its size again.
    start_window_manager
    start_app
    large=$(cat "$home/large-width")
    expect_fits "opened on a large display again"
    # The window manager holds the window to the editor's proportions and may round it a few
    # pixels narrower as it places it (1802 or 1804 px for 1808 were seen, now and then): what
    # must not happen is the width the small display forced on it (about 1000 px) coming back.
    near() { [ "$1" -ge $((large - 8)) ] && [ "$1" -le "$large" ]; }
    for _ in $(seq 1 50); do
      read -r _ _ w _ <<< "$(geometry)"
      [ "$w" -eq "$large" ] && break
      sleep 0.2
    done
    near "$w" || fail "opened $w px wide on a large display again, not the $large px it was made"
    quit_app
    echo "standalone-smoke: $size: opened on a large display again, $w px wide (made $large px)"
    ;;
  kill)
    # A change is written while the Standalone runs, a moment after it was made: killed then
    # (as a crash or a power cut ends it), it reopens with the change and where it was moved.
    start_window_manager
    start_app
    close_app
    settings="$home/.config/Brimvatter.settings"
    opened=$(stored filterState)
    [ -n "$opened" ] || fail "closed, it stored no state in $settings"

    start_app
    # The input's Gain knob (at 178, 320 in the editor's 1200 × 800 design, which is scaled to
    # the window's width and sits at its bottom, below the title bar and any notice) dragged up.
    read -r x y w h <<< "$(geometry)"
    editor_w=$((w - 8))
    editor_h=$((editor_w * 2 / 3))
    knob_x=$((x + 4 + 178 * editor_w / 1200))
    knob_y=$((y + h - 4 - editor_h + 320 * editor_h / 800))
    xdotool mousemove --sync "$knob_x" "$knob_y" mousedown 1
    for step in $(seq 1 12); do xdotool mousemove --sync "$knob_x" $((knob_y - 5 * step)); done
    xdotool mouseup 1
    xdotool mousemove 0 "$(( ${size#*x} - 1 ))"
    timeout 10 xdotool windowmove --sync "$window" 20 150 2>/dev/null || true
    read -r moved_x moved_y _ <<< "$(geometry)"

    # Waits for what is written, however long the machine takes (60 s at most).
    for _ in $(seq 1 600); do
      changed=$(stored filterState)
      [ -n "$changed" ] && [ "$changed" != "$opened" ] && [ "$(stored windowX)" = "$moved_x" ] \
        && [ "$(stored windowY)" = "$moved_y" ] && break
      sleep 0.1
    done
    [ -n "$changed" ] && [ "$changed" != "$opened" ] || fail "the Gain knob was dragged, and 60 s later the settings file still holds the state it opened with"
    [ "$(stored windowX) $(stored windowY)" = "$moved_x $moved_y" ] \
      || fail "the window was moved to $moved_x $moved_y, and 60 s later the settings file holds $(stored windowX) $(stored windowY)"
    picture "standalone-no-audio-output"
    kill -KILL "$pid"
    wait "$pid" 2>/dev/null || true
    pid=""
    grep -q '</PROPERTIES>' "$settings" || fail "killed, it left its settings file cut short"
    [ "$(stored filterState)" = "$changed" ] || fail "killed, it left another state in its settings file"

    # Reopened: where it was moved, with the state written before the kill, which it stores
    # again unchanged when closed.
    start_app
    read -r x y _ <<< "$(geometry)"
    [ "$x $y" = "$moved_x $moved_y" ] || fail "reopened after the kill at $x $y, not at $moved_x $moved_y where it was moved"
    close_app
    [ "$(stored filterState)" = "$changed" ] || fail "reopened after the kill, it did not come back with the state written before it"
    echo "standalone-smoke: $size: a change written while running, killed, reopened with it and in its place"
    ;;
  *)
    echo "standalone-smoke: unknown stage $stage" >&2
    exit 2
    ;;
esac
