#!/usr/bin/env bash
# Installs what Brimlet needs on Debian 12 (only what is missing), then configures and builds
# incrementally: by default everything, tests and benchmarks included, into build/ with the tests'
# quicker -O1 (BRIMLET_BUILD_DIR overrides); with --program the program alone (its plugins and
# QML modules, no tests or benchmarks) optimised as it ships, -O2, into build-program/
# (BRIMLET_PROGRAM_BUILD_DIR overrides); with --packages-only it stops after the packages.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${BRIMLET_BUILD_DIR:-$root/build}
configure=(-DCMAKE_BUILD_TYPE=Release)
if [ "${1:-}" = "--program" ]; then
    build_dir=${BRIMLET_PROGRAM_BUILD_DIR:-$root/build-program}
    configure+=(-DBRIMLET_RELEASE_OPTIMIZATION=-O2 -DBRIMLET_BUILD_TESTS=OFF
        -DBRIMLET_BUILD_BENCH=OFF)
fi

as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    elif command -v sudo >/dev/null 2>&1; then
        sudo "$@"
    else
        echo "setup: need root to run: $*" >&2
        return 1
    fi
}

mapfile -t packages < <(grep -v '^\s*#' "$root/scripts/packages.txt" | grep -v '^\s*$')
missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "setup: installing ${#missing[@]} packages: ${missing[*]}"
    as_root env DEBIAN_FRONTEND=noninteractive apt-get update -q
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# Tests also run under a comma-decimal Russian locale; generate it once when we may.
if ! locale -a 2>/dev/null | grep -qi '^ru_RU\.utf-\?8$'; then
    if [ -f /etc/locale.gen ]; then
        as_root sed -i 's/^# *\(ru_RU.UTF-8 UTF-8\)/\1/' /etc/locale.gen || true
        as_root locale-gen >/dev/null 2>&1 || echo "setup: could not generate ru_RU.UTF-8; those checks will be skipped" >&2
    fi
fi

# scripts/bench.sh builds in a folder of its own and only needs the packages.
if [ "${1:-}" = "--packages-only" ]; then
    exit 0
fi

jobs=$(nproc 2>/dev/null || echo 2)
if [ ! -f "$build_dir/build.ninja" ]; then
    cmake -S "$root" -B "$build_dir" -G Ninja "${configure[@]}"
fi
cmake --build "$build_dir" -j "$jobs"
