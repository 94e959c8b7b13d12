#!/usr/bin/env bash
# Installs what is missing, builds Brimvatter and plays the built-in phrase through
# the built VST3 in the headless host, writing a WAV file.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${BRIMVATTER_BUILD_DIR:-$root/build}"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"

host="$build/tools/brimvat-host_artefacts/Release/brimvat-host"
vst3="$build/Brimvatter_artefacts/Release/VST3/Brimvatter.vst3"
out="${1:-$build/brimvatter-demo.wav}"
"$host" "$vst3" --seconds 6 --out "$out"
echo "The demo render is in $out"
