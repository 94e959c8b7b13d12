#!/usr/bin/env bash
# Configures and builds everything (plug-in formats, headless host, tests) in build/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${BRIMVATTER_BUILD_DIR:-$root/build}"
jobs=$(nproc 2>/dev/null || echo 2)

generator=()
if [ ! -f "$build/CMakeCache.txt" ] && command -v ninja >/dev/null; then generator=(-G Ninja); fi
cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE="${BRIMVATTER_BUILD_TYPE:-Release}" "$@"
cmake --build "$build" -j "$jobs"
