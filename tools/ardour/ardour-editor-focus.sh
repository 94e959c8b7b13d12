#!/usr/bin/env bash
# Ardour 7.3 with the plug-in's editor open, in Ardour's own window on a headless X display:
# whether Ardour outlives the editor windows closing and opening again, and the editor losing the
# keyboard focus to short-lived windows of another client. Ardour's X error handler (GDK's) ends
# Ardour at once on any X error that reaches it, so a quit here is such an error.
#
#   ardour-editor-focus.sh BUNDLE.vst3 cycles N       N times: close each editor window (Alt+F4,
#                                                      openbox's close: WM_DELETE_WINDOW), open it
#                                                      again (double-click in the mixer strip) and
#                                                      click into it
#   ardour-editor-focus.sh BUNDLE.vst3 steal R K      R rounds: click into an editor, then
#                                                      focus-thief.c takes the focus K times
#
# The session holds two tracks with the plug-in on each, both editors open (editor-session.lua).
# Prints one line per cycle or round while Ardour lives and a last line
#   RESULT <mode> quit=0|1 cycles=C steals=S
# (cycles done in full; steals made, the last round's included when Ardour quit during it)
# and exits 0 when Ardour lived to the end, 1 when it quit (the end of its log is printed), 2 when
# the run could not be made (a window that did not open or close). A picture of the screen with
# both editors open goes to logs/editors.png.
# Needs: ardour xvfb openbox xdotool x11-utils gcc libx11-dev (Debian packages).
# DISPLAY_NUMBER (default :145) names the X display it starts; work files go to $ARDOUR_WORK
# (default: a new folder in the temporary directory). The mixer strips' processor boxes are found
# from Ardour 7.3's layout at 2400 x 1570 (STRIP1_X, STRIP2_X, PROC_Y); PAUSE (seconds, default
# 1) is the wait after each close and open.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bundle=$(readlink -f "${1:?usage: ardour-editor-focus.sh BUNDLE.vst3 cycles N | steal R K}")
mode=${2:?mode: cycles or steal}
name=$(basename "$bundle" .vst3)
export DISPLAY=${DISPLAY_NUMBER:-:145}
work=${ARDOUR_WORK:-$(mktemp -d "${TMPDIR:-/tmp}/ardour-editor-focus.XXXXXX")}
STRIP1_X=${STRIP1_X:-540}; STRIP2_X=${STRIP2_X:-652}; PROC_Y=${PROC_Y:-214}; PAUSE=${PAUSE:-1}
for tool in ardour ardour7-lua Xvfb openbox xdotool xdpyinfo gcc; do
    command -v $tool > /dev/null || { echo "$tool not found"; exit 2; }
done
[ -d "$bundle" ] || { echo "no such bundle: $bundle"; exit 2; }

. "$here/two-editors-setup.sh"
gcc -O1 -o "$work/focus-thief" "$here/focus-thief.c" -lX11 || exit 2
ardour -n -a "$work/session/focus.ardour" > "$work/logs/ardour.log" 2>&1 & apid=$!; pids=("$apid" "${pids[@]}")

main=""
for _ in $(seq 1 60); do
    main=$(xdotool search --onlyvisible --name " - Ardour$" 2> /dev/null | head -1)
    [ -n "$main" ] && break
    kill -0 "$apid" 2> /dev/null || break
    sleep 2
done
[ -n "$main" ] || { echo "no Ardour main window"; tail "$work/logs/ardour.log"; exit 2; }
xdotool windowmove "$main" 0 0 windowsize "$main" 2400 1570
sleep 2
xdotool windowactivate --sync "$main" key alt+m
sleep 3

editorOf() { xdotool search --onlyvisible --name "^Synth $1: $name" 2> /dev/null | head -1; }
alive() { kill -0 "$apid" 2> /dev/null; }
# Opens editor N with a double-click on its processor in strip N; it goes to the right half of
# the screen, clear of the strips (Ardour shows it where it was when it opens again).
openEditor() {
    local x=$STRIP1_X w=""; [ "$1" = 2 ] && x=$STRIP2_X
    for _ in 1 2 3; do # a busy Ardour may take a double-click for two clicks
        xdotool mousemove "$x" "$PROC_Y" click --repeat 2 --delay 80 1
        for _ in $(seq 1 20); do w=$(editorOf "$1"); [ -n "$w" ] && break; alive || return 1; sleep 0.5; done
        [ -n "$w" ] && break
    done
    [ -n "$w" ] || { echo "editor $1 did not open"; return 1; }
    xdotool windowmove "$w" 1150 $(( $1 == 1 ? 40 : 700 ))
}
closeEditor() {
    local w; w=$(editorOf "$1"); [ -n "$w" ] || return 0
    xdotool windowactivate --sync "$w" key alt+F4 2> /dev/null
    for _ in $(seq 1 20); do [ -z "$(editorOf "$1")" ] && return 0; alive || return 1; sleep 0.2; done
    echo "editor $1 did not close"; return 1
}
# A click on the editor's header, left of its first button, gives it the keyboard focus.
focusEditor() { xdotool mousemove 1190 $(( $1 == 1 ? 114 : 774 )) click 1; }
openEditor 1 && openEditor 2 || { alive && exit 2; }
sleep 2
command -v import > /dev/null && import -window root "$work/logs/editors.png"

quit=0 cycles=0 steals=0
case $mode in
cycles)
    for i in $(seq 1 "${3:?cycles N}"); do
        for e in 1 2; do
            if alive; then closeEditor "$e" || { alive && exit 2; }; fi
            sleep "$PAUSE"
            if alive; then openEditor "$e" || { alive && exit 2; }; fi
            alive && focusEditor "$e"
            sleep "$PAUSE"
        done
        alive || { quit=1; break; }
        cycles=$i; echo "cycle $i"
    done ;;
steal)
    rounds=${3:?steal R K}; per=${4:?steal R K}
    for i in $(seq 1 "$rounds"); do
        focusEditor 1; sleep 0.3
        "$work/focus-thief" "$per" 50
        steals=$(( steals + per ))
        alive || { quit=1; break; }
        echo "round $i steals $steals"
    done ;;
*) echo "unknown mode $mode"; exit 2 ;;
esac
sleep 1
alive || quit=1
echo "RESULT $mode quit=$quit cycles=$cycles steals=$steals"
if [ $quit = 1 ]; then tail -n 8 "$work/logs/ardour.log"; exit 1; fi
exit 0
