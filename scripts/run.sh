#!/usr/bin/env bash
# Starts the game: in a window when a display is available, else headless for a few seconds.
set -euo pipefail
build_dir=${1:-build}
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$build_dir/App/cuberun" "${@:2}"
fi
echo "run: no display found; running headless for 10 seconds of game time"
exec "$build_dir/App/cuberun" --headless --seconds 10 "${@:2}"
