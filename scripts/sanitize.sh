#!/usr/bin/env bash
# Builds the unit tests with sanitizers (test targets only: no plug-in format, no host) and
# runs them:
#   asan  build-asan/  AddressSanitizer + UndefinedBehaviorSanitizer (+ LeakSanitizer): the
#                      engine tests, the processor tests, then the editor tests. The host tests,
#                      which need the built VST3 and host, are not built here.
#   tsan  build-tsan/  ThreadSanitizer: the concurrency test and the processor suites that call
#                      its host-thread entry points or start JUCE's background threads
#                      (BrimvatterThreadTests: the whole suite takes too long under it;
#                      BRIMVATTER_TSAN_FILTER narrows it), then the live displays and the whole
#                      editor painting beside the audio thread (BrimvatterEditorConcurrencyTests).
#                      Only those test files are built instrumented.
# Both compile our libraries' sources in batches and each test executable on one precompiled
# header (BRIMVATTER_UNITY_BUILD): a file of ours spends much of its instrumented compile time on
# JUCE's headers, which a batch or the precompiled header parses once. The test executables' own
# files are compiled unoptimised (BRIMVATTER_TEST_OPTIMIZATION=-O0; instrumented as everything
# else): they only set up, drive and compare, and optimising them took twice their compile time
# for a few per cent of the run's. What they test, our libraries and JUCE, is built at -O1.
# Every run is split into parallel gtest shards; the editor tests paint on a virtual X display
# (the script runs itself under xvfb-run when there is none), which all their shards share.
# Usage: scripts/sanitize.sh [asan] [tsan]   (both when none is named)
# Environment: BRIMVATTER_JOBS (build jobs and parallel ASan test shards, default: all cores),
#              BRIMVATTER_SANITIZE_BUILD_TYPE (default RelWithDebInfo, built at -O1: sanitizer
#              instrumentation makes -O2 compile about twice as long for little run-time gain;
#              with line tables only, -g1, which is all the reports need to name files and lines),
#              BRIMVATTER_TSAN_FILTER (gtest filter of the ThreadSanitizer run).
# The last line is "sanitizers: N passed, N failed"; the exit code is non-zero on any failure.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs="${BRIMVATTER_JOBS:-$(nproc 2>/dev/null || echo 2)}"
build_type="${BRIMVATTER_SANITIZE_BUILD_TYPE:-RelWithDebInfo}"
tsan_filter="${BRIMVATTER_TSAN_FILTER:-*}"

variants=("$@")
[ ${#variants[@]} -eq 0 ] && variants=(asan tsan)

# The editor tests paint on an X display; all their shards share one virtual display, as the
# plain suite's parallel editor tests do.
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$0" "${variants[@]}"
fi

"$root/scripts/install-deps.sh"

# ccache (when present) shares objects between work trees in other folders and reuses
# JUCE's helper tool, which each build folder compiles again while configuring.
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=true

supp="$root/tests"
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=0:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1"
export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$supp/ubsan.supp"
export TSAN_OPTIONS="halt_on_error=1:history_size=7:second_deadlock_stack=1:suppressions=$supp/tsan.supp:print_suppressions=0"

# shellcheck source=scripts/cpu-time.sh
source "$root/scripts/cpu-time.sh"

build_tests() # folder, sanitizer list, targets...
{
  local dir="$1" sanitize="$2" generator=() started=$SECONDS cpu
  cpu=$(children_cpu)
  shift 2
  if [ ! -f "$dir/CMakeCache.txt" ] && command -v ninja >/dev/null; then generator=(-G Ninja); fi
  cmake -S "$root" -B "$dir" "${generator[@]}" -DCMAKE_BUILD_TYPE="$build_type" \
        -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
        -DBRIMVATTER_SANITIZE="$sanitize" -DBRIMVATTER_BUILD_PLUGIN=OFF -DBRIMVATTER_TESTS_BUILD_HOST=OFF \
        -DBRIMVATTER_UNITY_BUILD=ON -DBRIMVATTER_TEST_OPTIMIZATION=-O0
  cmake --build "$dir" --target "$@" -j "$jobs"
  echo "== $(basename "$dir"): configured and built in $((SECONDS - started)) s, $(($(children_cpu) - cpu)) s CPU"
}

total_passed=0
total_failed=0

run_tests() # label, test binary, gtest filter, shards, [launcher...]
{
  local label="$1" binary="$2" filter="$3" shards="$4"
  shift 4
  local dir started=$SECONDS status=0 pids=() logs=() cpu
  cpu=$(children_cpu)
  dir=$(dirname "$binary")
  echo "== $label: $(basename "$binary") --gtest_filter='$filter' in $shards shard(s)"

  # gtest's own sharding: each process runs every shards-th test; each writes a log.
  for ((i = 0; i < shards; ++i)); do
    local log="$dir/sanitize-$label-$i.log"
    logs+=("$log")
    GTEST_TOTAL_SHARDS="$shards" GTEST_SHARD_INDEX="$i" \
      "$@" "$binary" --gtest_filter="$filter" > "$log" 2>&1 &
    pids+=($!)
  done
  for i in "${!pids[@]}"; do
    local shard_status=0
    wait "${pids[$i]}" || shard_status=$?
    if [ "$shard_status" -ne 0 ]; then
      status=$shard_status
      echo "== $label: shard $i ended with status $shard_status; its log:"
      cat "${logs[$i]}"
    fi
  done

  # Counted from the per-test lines, so a run that a sanitizer stops still counts what it
  # ran; the test it stopped in counts as failed.
  local ran ok skipped failed
  ran=$(cat "${logs[@]}" | grep -c '^\[ RUN      \]' || true)
  ok=$(cat "${logs[@]}" | grep -c '^\[       OK \]' || true)
  skipped=$(cat "${logs[@]}" | grep -cE '^\[  SKIPPED \] .* \([0-9]+ ms\)$' || true)
  failed=$((ran - ok - skipped))
  if [ "$status" -ne 0 ] && [ "$failed" -eq 0 ]; then
    echo "== $label: the run ended with status $status after its tests (a report at exit, such as a leak)"
    failed=1
  fi
  echo "== $label: $ok passed, $failed failed, $skipped skipped in $((SECONDS - started)) s, $(($(children_cpu) - cpu)) s CPU"
  total_passed=$((total_passed + ok))
  total_failed=$((total_failed + failed))
}

# ThreadSanitizer needs the memory layout it was built for; some kernels randomise more
# address bits than it expects, so it runs without address-space randomisation when allowed.
tsan_launcher=()
if setarch "$(uname -m)" -R true 2>/dev/null; then tsan_launcher=(setarch "$(uname -m)" -R); fi

for variant in "${variants[@]}"; do
  case "$variant" in
    asan)
      build_tests "$root/build-asan" "address,undefined" BrimvatterEngineTests BrimvatterTests BrimvatterEditorTests
      run_tests asan-engine "$root/build-asan/tests/engine/BrimvatterEngineTests" '*' "$jobs"
      run_tests asan "$root/build-asan/tests/processor/BrimvatterTests" '*' "$jobs"
      # The tests of the display's one keyboard focus and pointer run alone, after the others.
      alone=$(head -n 1 "$root/tests/editor/alone-on-the-display.txt")
      run_tests asan-editor "$root/build-asan/tests/editor/BrimvatterEditorTests" "-$alone" "$jobs"
      run_tests asan-editor-alone "$root/build-asan/tests/editor/BrimvatterEditorTests" "$alone" 1
      ;;
    tsan)
      build_tests "$root/build-tsan" "thread" BrimvatterThreadTests BrimvatterEditorConcurrencyTests
      run_tests tsan "$root/build-tsan/tests/processor/BrimvatterThreadTests" "$tsan_filter" "$jobs" "${tsan_launcher[@]}"
      run_tests tsan-editor "$root/build-tsan/tests/editor/BrimvatterEditorConcurrencyTests" '*' "$jobs" \
        "${tsan_launcher[@]}"
      ;;
    *)
      echo "sanitize: unknown variant '$variant' (asan, tsan)" >&2
      exit 2
      ;;
  esac
done

echo "sanitizers: $total_passed passed, $total_failed failed"
[ "$total_failed" -eq 0 ]
