#!/usr/bin/env bash
# Starts the game: in a window when a display is available, else headless for a few seconds.
set -euo pipefail
build_dir=${1:-build}

# A variable left over from another session names a display that is gone; only a local
# display's socket can be checked, a remote one (host:N) is taken on trust.
display_available() {
  if [ -n "${WAYLAND_DISPLAY:-}" ]; then
    case "$WAYLAND_DISPLAY" in
      /*) [ -S "$WAYLAND_DISPLAY" ] && return 0 ;;
      *) [ -n "${XDG_RUNTIME_DIR:-}" ] && [ -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ] && return 0 ;;
    esac
  fi
  if [ -n "${DISPLAY:-}" ]; then
    case "$DISPLAY" in
      :*)
        local number=${DISPLAY#:}
        number=${number%%.*}
        [ -S "/tmp/.X11-unix/X$number" ] && return 0 ;;
      *) return 0 ;;
    esac
  fi
  return 1
}

if display_available; then
  exec "$build_dir/App/cuberun" "${@:2}"
fi
echo "run: no display found; running headless for 10 seconds of game time"
exec "$build_dir/App/cuberun" --headless --seconds 10 "${@:2}"
