#!/bin/sh
# Runs every figure of the performance section of README.md on this machine:
# the three benchmark programs (five repetitions, medians) and the real program.
#   bench/run-benchmarks.sh [BUILD_DIR]      (default build/, built by scripts/test)
# Single-threaded benchmarks are pinned to one CPU (KIVA_BENCH_CPU, default the
# last one) so that the scheduler does not move them mid-run.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
cpu=${KIVA_BENCH_CPU:-$(($(nproc) - 1))}
export LP_NUM_THREADS=${LP_NUM_THREADS:-2}
aggregates="--benchmark_repetitions=5 --benchmark_report_aggregates_only=true"

for bench in bench_fireworks_update bench_mix; do
    taskset -c "$cpu" "$build/bin/$bench" $aggregates --benchmark_min_time=1
done
# The frame benchmark drives Mesa's rasteriser threads too: not pinned.
"$build/bin/bench_frame" $aggregates
python3 "$root/bench/measure-program.py" --build "$build" --threads "$LP_NUM_THREADS"
python3 "$root/bench/measure-flashes.py" --build "$build"
