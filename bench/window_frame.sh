#!/usr/bin/env bash
# Frame time of the sandbox scene at 1920x1080 under Xvfb (median and p99), against an empty
# frame (clear and swap only) measured in the same run. Builds the release game if needed.
#   bench/window_frame.sh [scene]
set -euo pipefail
cd "$(dirname "$0")/.."
scene="${1:-Sandbox}"
bin=build/release/app/vornrun
if [ ! -x "$bin" ]; then
  cmake --preset release >/dev/null
  cmake --build --preset release -j "$(nproc)" --target vornrun
fi
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
run() {
  SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1920x1080x24" "$bin" --scene "$scene" --width=1920 --height=1080 \
    --seconds 5 --frame-stats --screenshot="$data/shot.png" --data-dir "$data" "$@" | grep "frame time"
}
run
run --empty-frames
