#!/usr/bin/env bash
# Every C++ file of the tree as .clang-format lays it out (clang-format 14, Debian 12's). Lists the
# files that differ and exits non-zero; with --fix, formats them in place instead.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
format=${CLANG_FORMAT:-clang-format}
mapfile -t files < <(git ls-files -- 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' \
    'bench/*.h')
if [ "${1:-}" = "--fix" ]; then
    printf '%s\0' "${files[@]}" | xargs -0 -n 64 -P "$(nproc 2>/dev/null || echo 2)" "$format" -i
    exit 0
fi
if ! command -v "$format" >/dev/null 2>&1; then
    echo "format: $format is not installed (scripts/setup.sh installs it)" >&2
    exit 1
fi
# clang-format exits non-zero for a file that differs; the list says which
differ=$(printf '%s\0' "${files[@]}" | { xargs -0 -n 64 -P "$(nproc 2>/dev/null || echo 2)" \
    "$format" --dry-run -Werror 2>&1 || true; } \
    | sed -n 's/^\([^:]*\.\(cpp\|h\)\):[0-9]*:[0-9]*: error: .*/\1/p' | sort -u)
if [ -n "$differ" ]; then
    echo "format: these files differ from .clang-format (scripts/check-format.sh --fix formats them):" >&2
    echo "$differ" >&2
    exit 1
fi
echo "format: ${#files[@]} files as .clang-format lays them out"
