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
# BRIMVATTER_UNITY_BUILD=ON or OFF, when set, switches the batched compiling of our own sources
# (README: "Build time and CI"); .ci/run sets it, a folder keeps what it was last given.
unity=()
if [ -n "${BRIMVATTER_UNITY_BUILD:-}" ]; then unity=(-DBRIMVATTER_UNITY_BUILD="$BRIMVATTER_UNITY_BUILD"); fi
cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE="${BRIMVATTER_BUILD_TYPE:-Release}" "${unity[@]}" "$@"
cmake --build "$build" -j "$jobs"
