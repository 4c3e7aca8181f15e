#!/usr/bin/env bash
# Sets up, builds the program alone, optimised as it ships (-O2, in build-program/;
# BRIMLET_PROGRAM_BUILD_DIR overrides), and starts Brimlet with the arguments given.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/setup.sh" --program
build_dir=${BRIMLET_PROGRAM_BUILD_DIR:-$root/build-program}
exec "$build_dir/src/brimlet" "$@"
