#!/usr/bin/env bash
# Builds and runs the libFuzzer targets (fuzz/) with clang in build-fuzz/, apart from every other
# build: our libraries and the fuzz entries with coverage feedback, AddressSanitizer and
# UndefinedBehaviorSanitizer; JUCE with the sanitizers but without coverage.
#
#   scripts/fuzz.sh build                       installs clang and its runtimes, builds every target
#   scripts/fuzz.sh seeds                       writes fuzz/corpus/ and fuzz/documents.dict anew
#                                               (keeps audio-import's real-* seeds, files as other
#                                               tools write them: fuzz/make-real-seeds.sh)
#   scripts/fuzz.sh run TARGET [SECONDS] [-- LIBFUZZER OPTIONS...]
#                                               fuzzes TARGET (default 600 s) on its working corpus
#   scripts/fuzz.sh replay TARGET FILE...       runs the given inputs once each
#   scripts/fuzz.sh minimize TARGET CRASH       shrinks a crashing input (libFuzzer -minimize_crash)
#   scripts/fuzz.sh list                        names the targets
#
# Targets: state-restore, preset-read, preset-walk, audio-import, render (fuzz/FuzzEntries.h
# describes each input layout and the rules checked). A run starts from the seeds
# (fuzz/corpus/TARGET) and the stored regression inputs (fuzz/regressions/TARGET) and keeps
# what it finds in build-fuzz/corpus/TARGET; an input that crashes or breaks a rule lands in
# build-fuzz/artifacts/TARGET/, its log in build-fuzz/logs/TARGET.log. Once minimised and its
# fault fixed, copy it into fuzz/regressions/TARGET/: the processor tests replay every file there
# (tests/processor/FuzzRegressionTests.cpp).
# Environment: BRIMVATTER_JOBS (build jobs, default: all cores), BRIMVATTER_FUZZ_DIR (build folder).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${BRIMVATTER_FUZZ_DIR:-$root/build-fuzz}"
jobs="${BRIMVATTER_JOBS:-$(nproc 2>/dev/null || echo 2)}"
targets=(state-restore preset-read preset-walk audio-import render)

usage()
{
  sed -n '5,14p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}

known_target()
{
  local t
  for t in "${targets[@]}"; do [ "$t" = "$1" ] && return 0; done
  echo "fuzz: unknown target '$1' (${targets[*]})" >&2
  exit 2
}

# The fuzz build's own tools: clang and its sanitizer and libFuzzer runtimes (Debian ships
# libclang_rt.fuzzer in libclang-rt-<version>-dev), on top of what every build needs.
install_tools()
{
  "$root/scripts/install-deps.sh"
  local pkgs=(clang) missing=() p
  for p in "${pkgs[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    local sudo_cmd=""
    [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
    echo "fuzz: installing ${missing[*]}"
    $sudo_cmd apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
  local version
  version=$(clang --version | sed -n 's/.*clang version \([0-9]*\).*/\1/p' | head -1)
  if ! clang -print-file-name="libclang_rt.fuzzer-$(uname -m).a" | grep -q /; then
    local rt="libclang-rt-$version-dev"
    echo "fuzz: installing $rt (libFuzzer's runtime)"
    local sudo_cmd=""
    [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
    $sudo_cmd apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "$rt"
  fi
}

build_targets()
{
  install_tools
  # ccache (when present) shares objects between work trees in other folders.
  export CCACHE_BASEDIR="$root"
  export CCACHE_NOHASHDIR=true
  local generator=()
  if [ ! -f "$build/CMakeCache.txt" ] && command -v ninja >/dev/null; then generator=(-G Ninja); fi
  # As the sanitizer builds (scripts/sanitize.sh): tests' targets only, no plug-in, our sources
  # in batches, -O1 with line tables.
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
    -DBRIMVATTER_SANITIZE=address,undefined -DBRIMVATTER_FUZZ=ON -DBRIMVATTER_BUILD_PLUGIN=OFF \
    -DBRIMVATTER_TESTS_BUILD_HOST=OFF -DBRIMVATTER_UNITY_BUILD=ON
  cmake --build "$build" --target brimvatter_fuzz_all -j "$jobs"
}

# Stops at the first sanitizer report, with the suite's suppressions (scripts/sanitize.sh). Two
# of AddressSanitizer's checks are lighter than in the suite, which replays every stored input
# with them in full: freed memory waits in a smaller quarantine (the default 256 MB made every
# processor's allocations fresh pages, half the document targets' time) and stack frames are not
# kept after return (a third of the rest).
export ASAN_OPTIONS="${ASAN_OPTIONS:-halt_on_error=1:abort_on_error=0:detect_leaks=1:detect_stack_use_after_return=0:quarantine_size_mb=64:check_initialization_order=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/tests/lsan.supp:print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1:suppressions=$root/tests/ubsan.supp}"

binary()
{
  local exe="$build/fuzz/fuzz-$1"
  [ -x "$exe" ] || { echo "fuzz: $exe is not built (scripts/fuzz.sh build)" >&2; exit 1; }
  echo "$exe"
}

# Per target: the longest input worth making, and the dictionary of the document targets.
target_options()
{
  case "$1" in
    state-restore | preset-read) echo "-max_len=16384 -dict=$root/fuzz/documents.dict" ;;
    preset-walk) echo "-max_len=2048" ;;
    audio-import) echo "-max_len=16384" ;;
    render) echo "-max_len=4096" ;;
  esac
}

command="${1:-}"
[ -n "$command" ] || usage
shift

case "$command" in
  build)
    build_targets
    ;;
  seeds)
    exe="$build/fuzz/brimvat-fuzz-seeds"
    [ -x "$exe" ] || { echo "fuzz: $exe is not built (scripts/fuzz.sh build)" >&2; exit 1; }
    "$exe" "$root/fuzz"
    ;;
  list)
    printf '%s\n' "${targets[@]}"
    ;;
  run)
    [ $# -ge 1 ] || usage
    target="$1"
    known_target "$target"
    shift
    seconds=600
    if [ $# -ge 1 ] && [ "$1" != "--" ]; then seconds="$1"; shift; fi
    [ "${1:-}" = "--" ] && shift
    exe=$(binary "$target")
    corpus="$build/corpus/$target"
    artifacts="$build/artifacts/$target"
    mkdir -p "$corpus" "$artifacts" "$build/logs"
    # A hang shows up as a timeout (10 s for one input); a huge allocation as an out-of-memory.
    # No leak check after each input: JUCE keeps some of what a call makes for later calls
    # (pooled identifier names among them), so most inputs look like leaks to libFuzzer and each
    # sets off a scan of the whole heap, which halved the runs; LeakSanitizer still checks at exit.
    stored=()
    for dir in "$root/fuzz/corpus/$target" "$root/fuzz/regressions/$target"; do
      [ -d "$dir" ] && stored+=("$dir")
    done
    # shellcheck disable=SC2046
    "$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -detect_leaks=0 -print_final_stats=1 \
      -artifact_prefix="$artifacts/" $(target_options "$target") "$@" \
      "$corpus" "${stored[@]}" 2>&1 | tee "$build/logs/$target.log"
    ;;
  replay)
    [ $# -ge 2 ] || usage
    target="$1"
    known_target "$target"
    shift
    "$(binary "$target")" -runs=1 "$@"
    ;;
  minimize)
    [ $# -eq 2 ] || usage
    known_target "$1"
    exe=$(binary "$1")
    mkdir -p "$build/artifacts/$1"
    # shellcheck disable=SC2046
    "$exe" -minimize_crash=1 -max_total_time=300 -timeout=10 $(target_options "$1") \
      -exact_artifact_path="$build/artifacts/$1/minimized-$(basename "$2")" "$2"
    ;;
  *)
    usage
    ;;
esac
