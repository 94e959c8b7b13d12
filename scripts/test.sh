#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite, then the unit
# tests again under AddressSanitizer + UndefinedBehaviorSanitizer and the concurrency test
# under ThreadSanitizer (scripts/sanitize.sh). BRIMVATTER_SANITIZERS=0 skips the latter.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${BRIMVATTER_BUILD_DIR:-$root/build}"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
jobs=$(nproc 2>/dev/null || echo 2)
ctest --test-dir "$build" --output-on-failure -j "$jobs"

if [ "${BRIMVATTER_SANITIZERS:-1}" != 0 ]; then
  "$root/scripts/sanitize.sh"
fi
