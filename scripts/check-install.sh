#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The README's install for one user, as written, into a temporary home folder
# (so into a temporary ~/.local), then the installed game started from its
# menu entry's launcher on a virtual X server: it must put its data file into
# ~/.local/share/zelvaro and show its window. Also the installed
# zelvaro-progress, its manual pages and menu entries. Removes the home
# folder again. After `make package` (CI runs scripts/check-deb.sh first) the
# build only takes the new prefix, with nothing to compile; the clone's
# build/package then keeps that prefix until the next `make package`.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --package-checks

home=$(mktemp -d)
game_pid=
cleanup() {
  if [ -n "$game_pid" ] && kill -0 "$game_pid" 2>/dev/null; then
    kill -TERM -- "-$game_pid" 2>/dev/null || true
    wait "$game_pid" 2>/dev/null || true
  fi
  rm -rf "$home"
}
trap cleanup EXIT
fail() {
  echo "check-install: $*" >&2
  exit 1
}

# The README's commands, word for word, with HOME pointing at the new folder.
export HOME=$home
unset XDG_DATA_HOME
cmake --preset package -DCMAKE_INSTALL_PREFIX="$HOME/.local"
cmake --build --preset package
cmake --install build/package

for path in games/zelvaro bin/zelvaro-progress libexec/zelvaro/zelvaro \
  share/man/man6/zelvaro.6.gz share/man/man1/zelvaro-progress.1.gz \
  share/applications/org.zelvaro.Zelvaro.desktop share/applications/org.zelvaro.Progress.desktop; do
  [ -e "$HOME/.local/$path" ] || fail "the install lacks ~/.local/$path"
done
exec_line=$(sed -n 's/^Exec=//p' "$HOME/.local/share/applications/org.zelvaro.Zelvaro.desktop")
[ "$exec_line" = "$HOME/.local/games/zelvaro" ] || fail "the menu entry starts $exec_line"
QT_QPA_PLATFORM=offscreen "$HOME/.local/bin/zelvaro-progress" --help >/dev/null || fail "zelvaro-progress --help failed"

echo "== the installed game, started as its menu entry starts it"
# On the virtual X server: the game in the background, and a watch for its
# window, which marks "shown" once the window is on the screen (mapped).
mkdir -p "$home/started-in"
log=$home/game.log
clone=$PWD
(
  cd "$home/started-in"
  exec setsid xvfb-run -a -s "-screen 0 1280x800x24" \
    bash "$clone/scripts/watch-window.sh" "$home/shown" "$exec_line" >"$log" 2>&1
) &
game_pid=$!
for _ in $(seq 130); do
  [ -e "$home/shown" ] && break
  kill -0 "$game_pid" 2>/dev/null || break
  sleep 0.5
done
[ -e "$home/shown" ] || { cat "$log" >&2; fail "the installed game showed no window"; }
sleep 1
kill -0 "$game_pid" 2>/dev/null || { cat "$log" >&2; fail "the installed game ended by itself"; }
data_file=$HOME/.local/share/zelvaro/kelvora_data.db
[ -f "$data_file" ] || fail "no $data_file after start"
[ -z "$(ls -A "$home/started-in")" ] || fail "the game wrote into the folder it was started from"
echo "check-install: the game installed under ~/.local runs and shows its window"
