#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Run inside a virtual X server (xvfb-run) by the install checks: starts
# PROGRAM, and once the game's window is on the screen (mapped) writes what
# the window says of its icon (xprop's _NET_WM_ICON line) into MARK; then
# waits for the program. Ends with the program's status.
#   watch-window.sh MARK PROGRAM
mark=$1
"$2" &
game=$!
for _ in $(seq 120); do
  if xwininfo -name "Primary School Zelvaro Game" 2>/dev/null | grep -q IsViewable; then
    xprop -name "Primary School Zelvaro Game" _NET_WM_ICON | head -c 200 >"$mark"
    break
  fi
  kill -0 "$game" 2>/dev/null || break
  sleep 0.5
done
wait "$game"
