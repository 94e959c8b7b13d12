# Sourced by the scripts that drive Ardour 7.3 with the plug-in on two tracks. Given bundle, name,
# work and here, and DISPLAY naming a display that is free: a home of its own whose Ardour starts
# the Dummy backend without asking, the bundle scanned, the session of two tracks with the
# plug-in on each (editor-session.lua, $work/session/focus.ardour), and Xvfb (2400 x 1600) with
# openbox on DISPLAY, both ended with the script (pids; a script adds its own processes there).
# Exits 2 when any of it cannot be made.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config VST3_PATH=$(dirname "$bundle")
mkdir -p "$XDG_CONFIG_HOME/ardour7" "$HOME/.local/share" "$work/logs"
touch "$XDG_CONFIG_HOME/ardour7/.a7"   # no first-run wizard
# The Dummy backend, started without the Audio/MIDI Setup dialog.
cat > "$XDG_CONFIG_HOME/ardour7/config" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="hide-dummy-backend" value="0"/>
    <Option name="try-autostart-engine" value="1"/>
  </Config>
  <Extra>
    <AudioMIDISetup>
      <EngineStates>
        <State backend="None (Dummy)" driver="Normal Speed" device="Silence" input-device="" output-device="" sample-rate="48000" buffer-size="1024" n-periods="0" input-latency="0" output-latency="0" lm-input="" lm-output="" active="1" use-buffered-io="0" midi-option="1 in, 1 out, Silence" lru="1">
          <MIDIDevices/>
        </State>
      </EngineStates>
    </AudioMIDISetup>
  </Extra>
</Ardour>
EOF
LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner -f -q "$bundle" || { echo "Ardour's scanner refused $bundle"; exit 2; }
rm -rf "$work/session"
timeout 300 ardour7-lua "$here/editor-session.lua" "$name" "$work/session" 2 > "$work/logs/session.log" 2>&1
[ -f "$work/session/focus.ardour" ] || { echo "no session made"; tail "$work/logs/session.log"; exit 2; }

pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2> /dev/null; done; }
trap cleanup EXIT
if xdpyinfo > /dev/null 2>&1; then echo "$DISPLAY is taken: set DISPLAY_NUMBER"; exit 2; fi
Xvfb "$DISPLAY" -screen 0 2400x1600x24 -nolisten tcp > "$work/logs/xvfb.log" 2>&1 & pids+=($!)
for _ in $(seq 1 50); do xdpyinfo > /dev/null 2>&1 && break; sleep 0.2; done
openbox > "$work/logs/openbox.log" 2>&1 & pids+=($!)
sleep 1
