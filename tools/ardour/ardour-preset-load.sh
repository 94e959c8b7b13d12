#!/usr/bin/env bash
# Loads a user preset that Ardour 7 saved of the plug-in, in Ardour itself, headless
# (ardour7-lua, Dummy backend), as its preset box does: preset-load.lua. Ardour 7.3 froze in
# that load when the plug-in asked it for a restart from inside setComponentState.
# Usage: tools/ardour/ardour-preset-load.sh PATH/TO/Brimvatter.vst3 [SECONDS]
# Needs Debian's ardour package (apt-get install -y --no-install-recommends ardour).
# Exit code: 0 the preset loaded and brought its value back; 1 it loaded but the value is
# wrong; 3 Ardour froze (no answer within SECONDS, default 60); 2 the run could not be made.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bundle=$(readlink -f "${1:?usage: ardour-preset-load.sh BUNDLE.vst3 [SECONDS]}")
seconds=${2:-60}
command -v ardour7-lua >/dev/null || { echo "ardour7-lua not found (Debian package ardour)"; exit 2; }
[ -d "$bundle" ] || { echo "no such bundle: $bundle"; exit 2; }

# Ardour's settings, its plug-in cache and the preset live in a scratch home.
work=$(mktemp -d "${TMPDIR:-/tmp}/ardour-preset-load.XXXXXX")
trap 'rm -rf "$work"' EXIT
export HOME=$work XDG_CONFIG_HOME=$work/.config VST3_PATH=$(dirname "$bundle")
LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner -f -q "$bundle" || { echo "Ardour's scanner refused $bundle"; exit 2; }

timeout -k 5 "$seconds" ardour7-lua "$here/preset-load.lua" "$(basename "$bundle" .vst3)" "$work/session" > "$work/log" 2>&1
rc=$?
grep -E "^(save_preset|before|load_preset|after)" "$work/log"

# ardour7-lua may crash at its exit even without any plug-in: the lines above decide.
if ! grep -q "^load_preset true" "$work/log"; then
    if [ $rc -eq 124 ] || [ $rc -eq 137 ]; then
        echo "FAIL: Ardour froze in load_preset (no answer within $seconds s)"
        exit 3
    fi
    echo "FAIL: the run ended (exit $rc) without loading the preset:"
    tail -n 20 "$work/log"
    exit 2
fi
after=$(sed -n 's/^after //p' "$work/log")
if python3 -c "import sys; sys.exit(0 if abs(float('$after') - 0.25) < 1e-3 else 1)" 2>/dev/null; then
    echo "PASS: the preset loaded and brought Master Volume back to 0.25"
    exit 0
fi
echo "FAIL: the preset loaded, but Master Volume is ${after:-unknown}, not 0.25"
exit 1
