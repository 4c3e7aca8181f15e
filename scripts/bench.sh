#!/usr/bin/env bash
# Builds the benchmarks (bench/bench_*.cpp) optimised as the program ships (-O2), in a build folder
# of their own (build-bench/, BRIMLET_BENCH_BUILD_DIR overrides) so the test build keeps its quick
# -O1, runs every one of them to the end, and prints one summary table: each benchmark's time per
# iteration (or the figure it reports, such as memory) beside the figure it states it is compared
# with in the same run, and the ratio between them it is to stay within where it states one. Extra
# arguments go to each benchmark (e.g. --benchmark_filter=Shadow). Exits non-zero when a benchmark
# failed or a figure is above its target.
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/setup.sh" --packages-only || exit
build_dir=${BRIMLET_BENCH_BUILD_DIR:-$root/build-bench}
jobs=${BRIMLET_JOBS:-$(nproc 2>/dev/null || echo 2)}

if [ ! -f "$build_dir/build.ninja" ]; then
    cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DBRIMLET_RELEASE_OPTIMIZATION=-O2 || exit
fi
mapfile -t benches < <(cd "$root/bench" && ls bench_*.cpp | sed 's/\.cpp$//')
cmake --build "$build_dir" -j "$jobs" --target "${benches[@]}" || exit

run=()
if [ -z "${DISPLAY:-}" ]; then
    run=(xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp")
fi
summary=$(mktemp)
trap 'rm -f "$summary"' EXIT
failed=()
for name in "${benches[@]}"; do
    bench="$build_dir/bench/$name"
    echo "== $name"
    if [ ! -f "$bench" ] || [ ! -x "$bench" ]; then
        echo "$name was not built" >&2
        failed+=("$name")
        continue
    fi
    BRIMLET_BENCH_SUMMARY="$summary" "${run[@]}" "$bench" "$@"
    status=$?
    [ "$status" -eq 0 ] || failed+=("$name (exit status $status)")
done

# One line per benchmark from each program: program, benchmark, its figure (the time per
# iteration unless it reports another), the figure's unit, label ("vs <figure>"), the figure it is
# compared with in the same unit, error, and the ratio it is to stay within when it states one.
# A figure above its target is marked and counted, and makes the run fail.
echo
echo "== Summary (each figure beside the one it is compared with, measured in the same run)"
over=$(mktemp)
trap 'rm -f "$summary" "$over"' EXIT
LC_ALL=C awk -F'\t' -v over="$over" '
    function shown(v) { return v == "" ? "-" : sprintf("%.4g", v) }
    {
        n++
        name[n] = $1 "/" $2
        unit[n] = $4
        figure[n] = ($5 ~ /^vs /) ? substr($5, 4) : "-"
        target[n] = ($8 != "") ? sprintf("<= %.3g", $8) : "-"
        mark[n] = ""
        if ($7 != "") {
            value[n] = "error: " $7; cmp[n] = "-"; ratio[n] = "-"
        } else {
            value[n] = shown($3); cmp[n] = shown($6)
            ratio[n] = ($6 != "" && $6 > 0) ? sprintf("%.3g", $3 / $6) : "-"
            if ($8 != "" && $6 != "" && $6 > 0 && $3 / $6 > $8) {
                mark[n] = "  over target"
                print name[n] > over
            }
        }
        if (length(name[n]) > wn) wn = length(name[n])
        if (length(figure[n]) > wf) wf = length(figure[n])
    }
    END {
        if (wn < 9) wn = 9
        if (wf < 13) wf = 13
        printf "%-" wn "s  %10s %-4s  %-" wf "s  %10s  %8s  %8s\n", "benchmark", "figure", "", "compared with", "figure", "ratio", "target"
        for (i = 1; i <= n; i++)
            printf "%-" wn "s  %10s %-4s  %-" wf "s  %10s  %8s  %8s%s\n", name[i], value[i], unit[i], figure[i], cmp[i], ratio[i], target[i], mark[i]
    }' "$summary"
if [ -s "$over" ]; then
    echo
    echo "Over their target: $(paste -sd' ' "$over")" >&2
    failed+=("over target")
fi

if [ ${#failed[@]} -gt 0 ]; then
    echo
    echo "Failed: ${failed[*]}" >&2
    exit 1
fi
