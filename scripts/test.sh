#!/usr/bin/env bash
# Sets up, builds and runs every test. Without a display the tests run under Xvfb, without a
# session bus under dbus-run-session.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/setup.sh"
build_dir=${BRIMLET_BUILD_DIR:-$root/build}
jobs=$(nproc 2>/dev/null || echo 2)

# Every include stays within the libraries its folder's library stands on, and every C++ file is
# laid out as .clang-format says.
python3 "$root/scripts/check-layering.py" "$root"
"$root/scripts/check-format.sh"

command=(ctest --test-dir "$build_dir" --output-on-failure -j "$jobs" "$@")
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] && command -v dbus-run-session >/dev/null 2>&1; then
    command=(dbus-run-session -- "${command[@]}")
fi
if [ -z "${DISPLAY:-}" ]; then
    command=(xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" "${command[@]}")
fi
exec "${command[@]}"
