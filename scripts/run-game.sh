#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts the game built at $1, as `make run` does. Without a display it runs
# on a virtual X server of its own, where nobody sees it.
#
# Ctrl+C reaches the game alone, which stores what waits and ends quietly;
# then the virtual X server and the message bus started for the game end
# too, and nothing stays behind. (Had the X server the same Ctrl+C, it could
# die first and take the game down with a broken connection.) The status is
# the game's, but 0 after the Ctrl+C it ended on; make, which had the Ctrl+C
# too, then ends as a shell expects of an interrupted command (130).
set -euo pipefail
game=$1

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$game"
fi

echo "No display: the game runs on a virtual X server (xvfb-run), where nobody sees it. Ctrl+C stops it."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A session bus of the game's own that ends with it, where one can be had: with
# none, the toolkit would start one for the virtual display that outlives it.
bus=()
if command -v dbus-run-session >/dev/null; then bus=(dbus-run-session --); fi

# Its own session: the terminal's Ctrl+C reaches none of it, only what this
# script forwards to the game.
setsid xvfb-run -a -s "-screen 0 1920x1080x24" "${bus[@]}" \
  bash -c 'echo $$ >"$1"; exec "$2"' game "$work/pid" "$game" &
session=$!
# Ctrl+C goes to the game; one that comes while the game is still starting
# goes to it once it has started.
interrupted=no
sent=no
send_interrupt() {
  if [ "$sent" = no ] && [ -s "$work/pid" ] && kill -INT "$(cat "$work/pid")" 2>/dev/null; then
    sent=yes
  fi
}
trap 'interrupted=yes; send_interrupt' INT TERM HUP
# `wait` returns early when a signal arrives: wait on until the session is
# over, then take its status.
while kill -0 "$session" 2>/dev/null; do
  if [ "$interrupted" = yes ] && [ "$sent" = no ]; then
    send_interrupt
    sleep 0.2
  else
    wait "$session" || true
  fi
done
wait "$session" && status=0 || status=$?
# The game ends a Ctrl+C with 130, as a shell expects of it; here that is the
# quiet end asked for, and make, which had the Ctrl+C too, says the 130.
if [ "$interrupted" = yes ] && [ "$status" -eq 130 ]; then status=0; fi
exit "$status"
