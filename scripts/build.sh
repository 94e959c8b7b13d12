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
# and the tests' precompiled headers; BRIMVATTER_TEST_OPTIMIZATION (e.g. -O0, or empty for the
# build type's), when set, is the optimisation of the test executables' own files (README: "Build
# time and CI"). .ci/run sets both; a folder keeps what it was last given.
options=()
if [ -n "${BRIMVATTER_UNITY_BUILD:-}" ]; then options+=(-DBRIMVATTER_UNITY_BUILD="$BRIMVATTER_UNITY_BUILD"); fi
if [ -n "${BRIMVATTER_TEST_OPTIMIZATION+set}" ]; then
  options+=(-DBRIMVATTER_TEST_OPTIMIZATION="$BRIMVATTER_TEST_OPTIMIZATION")
fi
cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE="${BRIMVATTER_BUILD_TYPE:-Release}" "${options[@]}" "$@"
cmake --build "$build" -j "$jobs"
