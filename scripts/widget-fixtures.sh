#!/usr/bin/env bash
# Serves the recorded widget-service answers (tests/fixtures/widgets/<service>/routes.json) on
# 127.0.0.1 so every card works offline, and points BRIMLET_WIDGET_ENDPOINTS at them.
#
#   scripts/widget-fixtures.sh                 serve until Ctrl-C; prints the export line to use
#   scripts/widget-fixtures.sh -- COMMAND...   run COMMAND with the endpoints set, then stop, e.g.
#   scripts/widget-fixtures.sh -- build/src/brimlet-widgetctl tool '{"kind":"weather","query":"Paris"}'
#   scripts/widget-fixtures.sh -- build/src/brimlet
#
# BRIMLET_BUILD_DIR names the build folder (default build/); BRIMLET_FIXTURE_PORT a fixed port.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${BRIMLET_BUILD_DIR:-$root/build}
server="$build_dir/tests/support/brimlet-widget-fixture-server"

if [ ! -f "$build_dir/build.ninja" ]; then
    cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release >&2
fi
cmake --build "$build_dir" --target brimlet-widget-fixture-server >&2

state=$(mktemp -d)
endpoints="$state/widget-endpoints.json"
"$server" --fixtures "$root/tests/fixtures/widgets" --port "${BRIMLET_FIXTURE_PORT:-0}" \
    --endpoints "$endpoints" &
server_pid=$!
trap 'kill "$server_pid" 2>/dev/null; wait "$server_pid" 2>/dev/null; rm -rf "$state"' EXIT

for _ in $(seq 100); do
    [ -s "$endpoints" ] && break
    kill -0 "$server_pid" 2>/dev/null || { echo "the fixture server did not start" >&2; exit 1; }
    sleep 0.1
done
[ -s "$endpoints" ] || { echo "the fixture server did not start in time" >&2; exit 1; }
export BRIMLET_WIDGET_ENDPOINTS="$endpoints"

if [ "${1:-}" = "--" ]; then
    shift
    "$@"
    exit
fi
echo "export BRIMLET_WIDGET_ENDPOINTS=$endpoints" >&2
echo "(Ctrl-C stops the server)" >&2
wait "$server_pid"
