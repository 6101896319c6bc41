#!/usr/bin/env bash
# Sets up the machine if needed, builds the dev preset and runs the whole test suite.
# Extra arguments go to ctest (for example: ./test.sh -R Transform).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup
preset="${VORN_PRESET:-dev}"
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$(nproc)"
ctest --preset "$preset" "$@"
