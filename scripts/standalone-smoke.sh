#!/usr/bin/env bash
# Starts the built Standalone on a virtual X display (xvfb-run) with a scratch home folder and
# no audio device, waits for its window with the editor in it, lets it run a few seconds, then
# asks it to quit the way a terminal's Ctrl+C does (SIGINT: JUCE's application quits through
# its message loop, deleting the window and the editor). Fails on a crash, a window that never
# shows, a hang on quitting or a non-zero exit. Takes about 10 s (a first start on a fresh
# machine, which builds the font cache, may take longer: the window gets 60 s).
# Usage: scripts/standalone-smoke.sh [path of the Standalone executable]
# Environment: BRIMVATTER_BUILD_DIR (default build/), where the executable is looked for.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${BRIMVATTER_BUILD_DIR:-$root/build}"

app="${1:-}"
if [ -z "$app" ]; then
  app=$(find "$build/Brimvatter_artefacts" -path '*/Standalone/Brimvatter' -type f -perm -u+x 2>/dev/null | head -n 1 || true)
fi
if [ -z "$app" ] || [ ! -x "$app" ]; then
  echo "standalone-smoke: no Standalone executable found (build it first, or name it)" >&2
  exit 2
fi

# Without a display of its own, the script runs itself again on a virtual one.
if [ -z "${BRIMVATTER_SMOKE_DISPLAY:-}" ]; then
  export BRIMVATTER_SMOKE_DISPLAY=1
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$app"
fi

home=$(mktemp -d)
log="$home/standalone.log"
pid=""
cleanup()
{
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
  rm -rf "$home"
}
trap cleanup EXIT
trap 'echo "standalone-smoke: unexpected failure at line $LINENO" >&2' ERR

fail()
{
  echo "standalone-smoke: $1" >&2
  echo "--- its output:" >&2
  cat "$log" >&2 || true
  exit 1
}

# No sound card and no JACK server here: the Standalone must come up without an audio device.
HOME="$home" "$app" > "$log" 2>&1 &
pid=$!

# The window: named after the plug-in, at least as wide as the editor's smallest size.
# xwininfo walks a tree the starting application is still changing, so a window that vanishes
# mid-walk makes it fail now and then: such a round counts as "not yet", never as an error.
largest_window_width()
{
  { xwininfo -root -tree 2>/dev/null || true; } \
    | sed -n 's/.*"Brimvatter": ("Brimvatter" "Brimvatter")  \([0-9]*\)x[0-9]*.*/\1/p' | sort -n | tail -n 1
}
window_width=0
for _ in $(seq 1 600); do
  kill -0 "$pid" 2>/dev/null || break
  window_width=$(largest_window_width || true)
  [ -n "$window_width" ] && [ "$window_width" -ge 720 ] && break
  window_width=0
  sleep 0.1
done
kill -0 "$pid" 2>/dev/null || { wait "$pid" && status=0 || status=$?; fail "ended (status $status) before its window showed"; }
[ "$window_width" -ge 720 ] || fail "no window with the editor after 60 s"

# The editor runs: its poll, the displays' timers, the Standalone's (silent) audio callbacks.
sleep 3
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
echo "standalone-smoke: window ${window_width} px wide, ran and quit cleanly"
