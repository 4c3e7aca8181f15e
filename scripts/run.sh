#!/usr/bin/env bash
# Sets up, builds and starts Brimlet.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/setup.sh"
build_dir=${BRIMLET_BUILD_DIR:-$root/build}
exec "$build_dir/src/brimlet" "$@"
