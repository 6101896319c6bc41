#!/usr/bin/env bash
# Sets up the machine if needed, builds the game and runs it with the given arguments.
# No arguments: the game in a window. Example: ./run.sh --headless --seconds 10
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup
preset="${VORN_PRESET:-release}"
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$(nproc)" --target vornrun
exec "build/$preset/app/vornrun" "$@"
