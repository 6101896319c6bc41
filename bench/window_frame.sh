#!/usr/bin/env bash
# Frame time under Xvfb (median and p99, draw calls per frame), against an empty frame (clear and
# swap only) measured in the same run. Builds the release game if needed.
#   bench/window_frame.sh [--size WxH] [--seconds S] [--no-baseline] [--shots DIR] [game options] [scene | M0 | M1 | M2 ...]
# A scene name runs that scene for S seconds (default: Sandbox). A mode (M0, M1, M2) starts from
# the menu like a player and measures S seconds of running along the course from its start (the
# menu and the loading before it are left out; the game steps by a fixed 1/60 s, so every run
# draws the same frames; --shots DIR keeps each mode's last measured frame as DIR/M<n>-WxH.png,
# to compare builds picture by picture). Other options go to the game (--shadow-resolution=N,
# --no-batching). VORN_BIN picks another build of the game. The CPU figures are the process's
# CPU time per frame; LP_NUM_THREADS=0 keeps the software rasteriser on the game's thread, so
# they tell the rendering work apart from how busy the machine is.
set -euo pipefail
cd "$(dirname "$0")/.."
size=1920x1080
seconds=5
baseline=1
shots=
targets=()
game_opts=()
while [ $# -gt 0 ]; do
  case "$1" in
    --size) size="$2"; shift 2 ;;
    --seconds) seconds="$2"; shift 2 ;;
    --no-baseline) baseline=0; shift ;;
    --shots) shots=$(realpath "$2"); mkdir -p "$shots"; shift 2 ;;
    --*) game_opts+=("$1"); shift ;;
    *) targets+=("$1"); shift ;;
  esac
done
[ ${#targets[@]} -gt 0 ] || targets=(Sandbox)
width=${size%x*}
height=${size#*x}
bin=${VORN_BIN:-build/release/app/vornrun}
if [ ! -x "$bin" ]; then
  cmake --preset release >/dev/null
  cmake --build --preset release -j "$(nproc)" --target vornrun
fi
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT

# The drive script of one mode: menu, its card, then autoplay once play has started.
mode_script() {
  local n="$1" file="$data/M$1.drive"  # $2: --empty-frames for the baseline (no shot)
  cat >"$file" <<EOF
{"cmd": "wait_until", "cond": {"panel": "MenuPanel"}, "timeout": 60}
{"cmd": "wait", "seconds": 0.5}
{"cmd": "tap", "path": "MenuPanel/Cards/Mode $n/Play"}
{"cmd": "wait_until", "cond": {"all": [{"panel": "GamePlayPanel"}, {"call": "ControllerGame.State", "value": "Playing"}]}, "timeout": 30}
{"cmd": "wait", "seconds": 1}
{"cmd": "frame_stats", "reset": true}
{"cmd": "joystick", "x": 0, "y": 1, "seconds": $seconds}
EOF
  [ -z "$shots" ] || [ "$2" = --empty-frames ] || echo "{\"cmd\": \"screenshot\", \"file\": \"$shots/M$n-$size.png\"}" >>"$file"
  echo "$file"
}

run() {
  local target="$1"
  shift
  local what=(--scene "$target" --seconds "$seconds" --screenshot="$data/shot.png")
  if [[ "$target" =~ ^M[0-9]$ ]]; then
    what=(--script "$(mode_script "${target#M}" "${1:-scene}")")
  fi
  rm -rf "$data/save"
  mkdir -p "$data/save"
  SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 ${width}x${height}x24" "$bin" "${what[@]}" --seed 7 \
    --width="$width" --height="$height" --frame-stats --data-dir "$data/save" ${game_opts[@]+"${game_opts[@]}"} "$@" 2>/dev/null |
    grep "frame time" | sed "s/^/$target /" || true
}

for t in "${targets[@]}"; do
  run "$t"
  [ "$baseline" = 0 ] || run "$t" --empty-frames
done
