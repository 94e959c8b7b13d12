#!/usr/bin/env bash
# Configures and builds everything (plug-in formats, headless host, tests) in build/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${BRIMVATTER_BUILD_DIR:-$root/build}"
jobs="${BRIMVATTER_JOBS:-$(nproc 2>/dev/null || echo 2)}"

# ccache (when present) shares objects between work trees in other folders.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
export CCACHE_NOHASHDIR=true

generator=()
if [ ! -f "$build/CMakeCache.txt" ] && command -v ninja >/dev/null; then generator=(-G Ninja); fi
cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE="${BRIMVATTER_BUILD_TYPE:-Release}" "$@"
cmake --build "$build" -j "$jobs"
