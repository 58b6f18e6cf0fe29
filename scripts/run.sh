#!/usr/bin/env bash
# Starts the game: in a window when a display is available, else headless for a few seconds.
# Unless API_SERVER=0, the local publisher API server runs beside it on a free loopback port
# with the shipped fixtures, so the service layer fetches its configuration as in the field;
# the server stops when the game does.
set -euo pipefail
build_dir=${1:-build}
shift || true
source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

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

server_pid=""
server_dir=""
stop_server() {
  if [ -n "$server_pid" ]; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  if [ -n "$server_dir" ]; then rm -rf "$server_dir"; fi
}
trap stop_server EXIT

# Sets server_url once the server listens; fails when it does not within 5 s. (Not run in
# a command substitution: the server's pid must reach the trap of this shell.)
server_url=""
start_server() {
  local server=$build_dir/App/cuberun-api-server
  local fixtures=$source_dir/tests/fixtures/apiserver
  if [ ! -x "$server" ]; then
    echo "run: $server is not built" >&2
    return 1
  fi
  server_dir=$(mktemp -d "${TMPDIR:-/tmp}/cuberun-api.XXXXXX")
  "$server" --port 0 --fixtures "$fixtures" >"$server_dir/log" 2>&1 &
  server_pid=$!
  local line
  for _ in $(seq 50); do
    line=$(grep -m1 -o 'listening on http://[0-9.]*:[0-9]*' "$server_dir/log" || true)
    if [ -n "$line" ]; then
      server_url=${line#listening on }
      return 0
    fi
    kill -0 "$server_pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "run: the publisher API server did not start:" >&2
  cat "$server_dir/log" >&2
  return 1
}

game_args=()
if [ "${API_SERVER:-1}" != 0 ]; then
  start_server
  echo "run: local publisher API server at $server_url (API_SERVER=0 runs without it)"
  game_args+=(--api-url "$server_url")
fi

if ! display_available; then
  echo "run: no display found; running headless for 10 seconds of game time"
  game_args+=(--headless --seconds 10)
fi
# Not exec: the trap stops the server after the game has ended (Ctrl-C too: the game
# saves and exits 0, and the script goes on to its trap).
status=0
"$build_dir/App/cuberun" "${game_args[@]}" "$@" || status=$?
exit "$status"
