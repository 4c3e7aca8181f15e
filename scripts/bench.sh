#!/usr/bin/env bash
# Builds and runs the benchmarks (bench/bench_*.cpp); extra arguments go to each benchmark.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/setup.sh"
build_dir=${BRIMLET_BUILD_DIR:-$root/build}
run=()
if [ -z "${DISPLAY:-}" ]; then
    run=(xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp")
fi
for bench in "$build_dir"/bench/bench_*; do
    [ -x "$bench" ] || continue
    echo "== $(basename "$bench")"
    "${run[@]}" "$bench" "$@"
done
