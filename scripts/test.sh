#!/usr/bin/env bash
# Installs what is missing, fails early on C++ files that are not formatted as .clang-format
# asks (scripts/check-format.sh names them), builds everything and runs the whole test suite (the editor tests
# paint on a virtual X display: the whole ctest run shares one xvfb-run server, kept from
# resetting when its last client leaves, which would refuse a test connecting just then) and starts the
# built Standalone headless on virtual displays of several sizes, some with a window manager
# (scripts/standalone-smoke.sh), then the unit
# and editor tests again under AddressSanitizer + UndefinedBehaviorSanitizer and the
# concurrency test under ThreadSanitizer (scripts/sanitize.sh). BRIMVATTER_SANITIZERS=0 skips
# the latter.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${BRIMVATTER_BUILD_DIR:-$root/build}"
jobs="${BRIMVATTER_JOBS:-$(nproc 2>/dev/null || echo 2)}"

# shellcheck source=scripts/cpu-time.sh
source "$root/scripts/cpu-time.sh"

# Runs one step and prints its wall-clock and CPU time, which keeps CI's time budget in view.
step() # label, command...
{
  local label="$1" started=$SECONDS cpu
  shift
  cpu=$(children_cpu)
  "$@"
  echo "== $label: $((SECONDS - started)) s wall, $(($(children_cpu) - cpu)) s CPU"
}

step install-deps "$root/scripts/install-deps.sh"
step format "$root/scripts/check-format.sh"
step build "$root/scripts/build.sh"
step tests xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" ctest --test-dir "$build" --output-on-failure -j "$jobs"
step standalone "$root/scripts/standalone-smoke.sh"

if [ "${BRIMVATTER_SANITIZERS:-1}" != 0 ]; then
  step sanitizers "$root/scripts/sanitize.sh"
fi
echo "== total: $SECONDS s wall, $(children_cpu) s CPU"
