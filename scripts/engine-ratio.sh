#!/usr/bin/env bash
# Compares the engine benchmarks of the work tree with those of an older commit, in one run:
# builds the old commit in a temporary git worktree and the work tree as it stands, each in
# a build folder of its own under build-ratio/ (configured like the sanitizer folders: no
# plug-in, no host; ccache shares what it can), then runs both benchmark executables in turn,
# pinned to one core, round after round (old first in odd rounds, new first in even ones), and
# prints per benchmark the median real-time factor of each side, their ratio, the spread of the
# rounds and the peak memory of each side's runs.
#
# Usage: scripts/engine-ratio.sh [BASE] [options]
#   BASE               the commit to compare with (default: where HEAD left main)
#   --rounds N         rounds of old and new runs (default 5)
#   --core C           the core to pin every run to (default: the last one)
#   --filter REGEX     the benchmarks (default: the engine's, ^engine)
#   --min-time S       Google Benchmark's minimum time per benchmark and run (default 0.5)
#   --no-build         reuse the executables of the last run
#   --instructions     count instructions instead (valgrind's callgrind): per benchmark and side,
#                      the instructions of one block of processBlock, from two runs of 40 and 140
#                      blocks (their difference leaves out the set-up before the timed blocks);
#                      unaffected by the machine's load, runs in parallel (BRIMVATTER_JOBS)
# Environment: BRIMVATTER_JOBS (build jobs and parallel callgrind runs, default: all cores).
#
# The real-time factor is seconds of audio per CPU second of one thread. Other work on the
# machine still shows in it (shared caches, memory, a busy sibling core); the interleaving and
# the medians keep that from favouring one side, and the spread shows how much there was.
# Every run is seeded (BRIMVATTER_SEED), so both sides render the same notes. The old commit is
# built with the work tree's benchmarks/EngineBenchmarks.cpp, so that both sides run the same
# benchmarks (it names only the processor's public interface).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs="${BRIMVATTER_JOBS:-$(nproc 2>/dev/null || echo 2)}"

base=""
rounds=5
core=$(($(nproc 2>/dev/null || echo 1) - 1))
filter="^engine"
min_time=0.5
build=1
instructions=0

while [ $# -gt 0 ]; do
  case "$1" in
    --rounds) rounds="$2"; shift 2 ;;
    --core) core="$2"; shift 2 ;;
    --filter) filter="$2"; shift 2 ;;
    --min-time) min_time="$2"; shift 2 ;;
    --no-build) build=0; shift ;;
    --instructions) instructions=1; shift ;;
    -h|--help) sed -n '2,21p' "$0"; exit 0 ;;
    -*) echo "unknown option: $1" >&2; exit 2 ;;
    *) base="$1"; shift ;;
  esac
done

cd "$root"
if [ -z "$base" ]; then
  base=$(git merge-base HEAD main)
fi
base_commit=$(git rev-parse --verify "$base^{commit}")

work="$root/build-ratio"
old_tree="$work/base-tree"
old_build="$work/base-build"
new_build="$work/new-build"
results="$work/results"
mkdir -p "$work"

configure_and_build() # source folder, build folder
{
  local generator=()
  if [ ! -f "$2/CMakeCache.txt" ] && command -v ninja >/dev/null; then generator=(-G Ninja); fi
  CCACHE_BASEDIR="$1" CCACHE_NOHASHDIR=true cmake -S "$1" -B "$2" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release \
    -DBRIMVATTER_BUILD_PLUGIN=OFF -DBRIMVATTER_TESTS_BUILD_HOST=OFF >/dev/null
  CCACHE_BASEDIR="$1" CCACHE_NOHASHDIR=true cmake --build "$2" --target BrimvatterBenchmarks -j "$jobs" >/dev/null
}

if [ "$build" = 1 ]; then
  echo "base: $(git log -1 --format='%h %s' "$base_commit")"
  git worktree remove --force "$old_tree" 2>/dev/null || rm -rf "$old_tree"
  git worktree prune
  git worktree add --detach "$old_tree" "$base_commit" >/dev/null
  cp "$root/benchmarks/EngineBenchmarks.cpp" "$old_tree/benchmarks/EngineBenchmarks.cpp"
  trap 'git -C "$root" worktree remove --force "$old_tree" 2>/dev/null || true' EXIT
  echo "building the base in $old_build ..."
  configure_and_build "$old_tree" "$old_build"
  echo "building the work tree in $new_build ..."
  configure_and_build "$root" "$new_build"
fi

rm -rf "$results"
mkdir -p "$results"

python3 - "$old_build/benchmarks/BrimvatterBenchmarks" "$new_build/benchmarks/BrimvatterBenchmarks" \
  "$results" "$rounds" "$core" "$filter" "$min_time" "$instructions" "$jobs" <<'PYTHON'
import concurrent.futures, json, os, re, statistics, subprocess, sys

old_bin, new_bin, results, rounds, core, bench_filter, min_time, instructions, jobs = sys.argv[1:]
rounds = int(rounds)
env = dict(os.environ, BRIMVATTER_SEED="1")
sides = {"old": old_bin, "new": new_bin}

if instructions == "1":
    listed = subprocess.run([new_bin, f"--benchmark_filter={bench_filter}", "--benchmark_list_tests"],
                            env=env, check=True, capture_output=True, text=True).stdout.split()
    short, long = 40, 140

    def count(job):
        side, name, blocks = job
        out = os.path.join(results, f"callgrind-{side}-{re.sub('[^A-Za-z0-9]', '_', name)}-{blocks}")
        subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}",
                        "--toggle-collect=BrimvatAudioProcessor::processBlock(juce::AudioBuffer<float>&*",
                        sides[side], f"--benchmark_filter=^{re.escape(name)}(/iterations:[0-9]+)?$"],
                       env=dict(env, BRIMVATTER_BENCHMARK_BLOCKS=str(blocks)), check=True, capture_output=True)
        with open(out) as f:
            for line in f:
                if line.startswith("totals:") or line.startswith("summary:"):
                    return job, int(line.split()[1])
        sys.exit(f"no totals in {out}")

    todo = [(side, name, blocks) for name in listed for side in sides for blocks in (short, long)]
    totals = {}
    with concurrent.futures.ThreadPoolExecutor(max_workers=int(jobs)) as pool:
        for done, (job, total) in enumerate(pool.map(count, todo), 1):
            totals[job] = total
            print(f"{done}/{len(todo)} counted", file=sys.stderr)

    width = max(len(n) for n in listed)
    print(f"\n{'benchmark':<{width}}  {'old instr/block':>15}  {'new instr/block':>15}  {'ratio':>6}")
    for name in listed:
        per = {side: (totals[(side, name, long)] - totals[(side, name, short)]) / (long - short) for side in sides}
        ratio = per['old'] / per['new'] if per['new'] > 0 else float("nan")
        print(f"{name:<{width}}  {per['old']:15.0f}  {per['new']:15.0f}  {ratio:6.2f}")
    sys.exit(0)
figures = {"old": {}, "new": {}}
peak_kib = {"old": 0, "new": 0}

for r in range(1, rounds + 1):
    for side in (("old", "new") if r % 2 == 1 else ("new", "old")):
        out = os.path.join(results, f"{side}-{r}.json")
        command = ["taskset", "-c", core, sides[side], f"--benchmark_filter={bench_filter}",
                   f"--benchmark_min_time={min_time}", "--benchmark_format=json", f"--benchmark_out={out}"]
        with open(os.devnull, "w") as quiet:
            process = subprocess.Popen(command, env=env, stdout=quiet, stderr=subprocess.PIPE)
            _, status, usage = os.wait4(process.pid, 0)
        if status != 0:
            sys.exit(f"{side} run {r} failed: {process.stderr.read().decode()}")
        peak_kib[side] = max(peak_kib[side], usage.ru_maxrss)
        with open(out) as f:
            for b in json.load(f)["benchmarks"]:
                figures[side].setdefault(b["name"], []).append(b["realtime_factor"])
        print(f"round {r}/{rounds}: {side} done", file=sys.stderr)

names = [n for n in figures["new"] if n in figures["old"]]
width = max(len(n) for n in names)
print(f"\n{'benchmark':<{width}}  {'old RTF':>9}  {'new RTF':>9}  {'ratio':>6}  spread old / new")
for n in names:
    old, new = figures["old"][n], figures["new"][n]
    mo, mn = statistics.median(old), statistics.median(new)
    spread = lambda v, m: f"{100 * (max(v) - min(v)) / m:.0f} %"
    print(f"{n:<{width}}  {mo:9.2f}  {mn:9.2f}  {mn / mo:6.2f}  {spread(old, mo)} / {spread(new, mn)}")
print(f"\npeak memory of one run: old {peak_kib['old'] / 1024:.1f} MiB, new {peak_kib['new'] / 1024:.1f} MiB")
PYTHON
