#!/usr/bin/env bash
# Ardour 7.3 reopening a session whose two instances of the plug-in name audio files that do not
# load whole, both editors open: each editor must show its instance's notice at every reopen
# ("Audio file loaded in part" for a WAV cut short, "Audio file not loaded" for a file that is
# not audio), and OK in the first window must close the first notice alone.
#
#   ardour-restored-notice.sh BUNDLE.vst3 [REOPENS]     (default 10 reopens)
#
# In Ardour's own window on a headless X display (Xvfb and openbox of its own, DISPLAY_NUMBER,
# default :146): a session with the plug-in on two tracks (editor-session.lua), both editors
# opened from the mixer strips and the session saved, so that Ardour opens them again with it;
# each instance's state then names its file (session-wav-paths.py). Every reopen waits for both
# editor windows and takes a picture of each; the last one also clicks OK in the first window.
# A notice is found by its window's middle: the same as at the first reopen, where the person
# running this looks (logs/reopen-1-1.png, logs/reopen-1-2.png). Prints one line per reopen and
#   RESULT reopens=N first=F second=S ok-closes-first=0|1
# (F and S: the reopens whose editor showed the same middle as the first reopen's), and a
# contact sheet of every reopen's middles goes to logs/notices.png. Exit code 0 when every reopen
# looked alike and OK closed the first notice alone, 1 otherwise, 2 when the run could not be
# made.
# Needs: ardour xvfb openbox xdotool x11-utils imagemagick python3 (Debian packages).
# Work files go to $ARDOUR_WORK (default: a new folder in the temporary directory). The mixer
# strips' processor boxes are found from Ardour 7.3's layout at 2400 x 1570 (STRIP1_X, STRIP2_X,
# PROC_Y); WAIT (seconds, default 8) is the wait after both editors show.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bundle=$(readlink -f "${1:?usage: ardour-restored-notice.sh BUNDLE.vst3 [REOPENS]}")
reopens=${2:-10}
name=$(basename "$bundle" .vst3)
export DISPLAY=${DISPLAY_NUMBER:-:146}
work=${ARDOUR_WORK:-$(mktemp -d "${TMPDIR:-/tmp}/ardour-restored-notice.XXXXXX")}
STRIP1_X=${STRIP1_X:-540}; STRIP2_X=${STRIP2_X:-652}; PROC_Y=${PROC_Y:-214}; WAIT=${WAIT:-8}
for tool in ardour ardour7-lua Xvfb openbox xdotool xdpyinfo import convert compare python3; do
    command -v $tool > /dev/null || { echo "$tool not found"; exit 2; }
done
[ -d "$bundle" ] || { echo "no such bundle: $bundle"; exit 2; }

mkdir -p "$work/audio"
# A 2 s 24-bit stereo WAV less its last 1024 bytes, and a text named .wav.
python3 - "$work/audio" <<'EOF'
import math, struct, sys, wave
folder = sys.argv[1]
with wave.open(folder + "/full.wav", "wb") as w:
    w.setnchannels(2); w.setsampwidth(3); w.setframerate(48000)
    w.writeframes(b"".join(struct.pack("<i", int(0.3 * 8388607 * math.sin(2 * math.pi * 220 * i / 48000)))[:3] * 2
                           for i in range(96000)))
data = open(folder + "/full.wav", "rb").read()
open(folder + "/cut-short.wav", "wb").write(data[:-1024])
open(folder + "/notaudio.wav", "w").write("this is not audio\n")
EOF
. "$here/two-editors-setup.sh"
session=$work/session/focus.ardour

editorOf() { xdotool search --onlyvisible --name "^Synth $1: $name" 2> /dev/null | head -1; }
mainWindow() {
    local m=""
    for _ in $(seq 1 60); do
        m=$(xdotool search --onlyvisible --name " - Ardour$" 2> /dev/null | head -1)
        [ -n "$m" ] && break
        sleep 2
    done
    echo "$m"
}
bothEditors() {
    for _ in $(seq 1 90); do
        [ -n "$(editorOf 1)" ] && [ -n "$(editorOf 2)" ] && return 0
        sleep 1
    done
    return 1
}

# Once: open both editors from the mixer, side by side, and save the session with them open.
ardour -n -a "$session" > "$work/logs/ardour-setup.log" 2>&1 & apid=$!
main=$(mainWindow)
[ -n "$main" ] || { echo "no Ardour main window"; kill $apid; exit 2; }
xdotool windowmove "$main" 0 0 windowsize "$main" 2400 1570
sleep 2
xdotool windowactivate --sync "$main" key alt+m
sleep 3
for e in 1 2; do
    x=$STRIP1_X; [ $e = 2 ] && x=$STRIP2_X
    for _ in 1 2 3; do
        xdotool mousemove "$x" "$PROC_Y" click --repeat 2 --delay 80 1
        for _ in $(seq 1 20); do [ -n "$(editorOf $e)" ] && break; sleep 0.5; done
        [ -n "$(editorOf $e)" ] && break
    done
    [ -n "$(editorOf $e)" ] || { echo "editor $e did not open"; kill $apid; exit 2; }
    # The first goes right, clear of the strips; the second, opened last, left of it.
    xdotool windowmove "$(editorOf $e)" $(( e == 1 ? 1200 : 0 )) 40
    sleep 1
done
xdotool windowactivate --sync "$main" key ctrl+s
sleep 3
kill $apid; wait $apid 2> /dev/null
grep -q 'name="P-[0-9]*-[0-9]*" visible="1"' "$session" || { echo "the session kept no open editor"; exit 2; }
python3 "$here/session-wav-paths.py" "$session" "$work/audio/cut-short.wav" "$work/audio/notaudio.wav" || exit 2
cp "$session" "$work/session/saved.ardour"

# The middle of an editor window, where a notice shows.
middle() { convert "$1" -gravity center -crop 460x220+0+0 +repage "$2"; }
same() { [ "$(compare -metric AE -fuzz 8% "$1" "$2" null: 2>&1 | cut -d' ' -f1)" -lt 2000 ] 2> /dev/null; }

first=0 second=0 okCloses=0
for i in $(seq 1 "$reopens"); do
    cp "$work/session/saved.ardour" "$session"
    rm -f "$work/session/"*.pending "$work/session/"*.history
    ardour -n -a "$session" > "$work/logs/ardour-$i.log" 2>&1 & apid=$!
    if ! bothEditors; then echo "reopen $i: the editors did not open"; kill $apid; exit 2; fi
    sleep "$WAIT"
    for e in 1 2; do
        import -window "$(editorOf $e)" "$work/logs/reopen-$i-$e.png"
        middle "$work/logs/reopen-$i-$e.png" "$work/logs/middle-$i-$e.png"
        if same "$work/logs/middle-1-$e.png" "$work/logs/middle-$i-$e.png"; then
            [ $e = 1 ] && first=$((first + 1)) || second=$((second + 1))
        fi
    done
    echo "reopen $i first=$first second=$second"
    if [ "$i" = "$reopens" ]; then
        # OK in the first window: its middle changes, the second's stays as it was.
        w1=$(editorOf 1)
        eval "$(xdotool getwindowgeometry --shell "$w1")"
        xdotool mousemove --window "$w1" $((WIDTH / 2)) $((HEIGHT / 2 + 78)) click 1
        sleep 2
        import -window "$w1" "$work/logs/after-ok-1.png"
        import -window "$(editorOf 2)" "$work/logs/after-ok-2.png"
        middle "$work/logs/after-ok-1.png" "$work/logs/after-ok-middle-1.png"
        middle "$work/logs/after-ok-2.png" "$work/logs/after-ok-middle-2.png"
        if ! same "$work/logs/middle-$i-1.png" "$work/logs/after-ok-middle-1.png" \
            && same "$work/logs/middle-$i-2.png" "$work/logs/after-ok-middle-2.png"; then
            okCloses=1
        fi
    fi
    kill $apid; wait $apid 2> /dev/null
done
montage "$work"/logs/middle-*-1.png "$work"/logs/middle-*-2.png -tile "${reopens}x2" -geometry +2+2 "$work/logs/notices.png" 2> /dev/null
echo "RESULT reopens=$reopens first=$first second=$second ok-closes-first=$okCloses"
echo "pictures: $work/logs (notices.png: the middles of every reopen, the first window's above)"
[ "$first" = "$reopens" ] && [ "$second" = "$reopens" ] && [ "$okCloses" = 1 ] && exit 0
exit 1
