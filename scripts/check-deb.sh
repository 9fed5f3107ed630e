#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package and checks it as a user would meet it: lintian at
# its default level (any error or warning fails), its fields and files, the
# menu entry and metainfo validators, then the installed launcher started, as
# the menu entry starts it, from a fresh home folder must put the data file
# into ~/.local/share/zelvaro.
# As root it installs the package for real (and removes it again on exit);
# otherwise it unpacks it into a temporary root.
set -euo pipefail
cd "$(dirname "$0")/.."
clone=$PWD

app_id=org.zelvaro.Zelvaro
progress_id=org.zelvaro.Progress
started=$SECONDS

make package
bash scripts/install-deps.sh --package-checks
deb=$(ls build/package/zelvaro_*.deb)

work=$(mktemp -d)
installed=no
game_pid=
progress_pid=
cleanup() {
  for pid in $game_pid $progress_pid; do
    if kill -0 "$pid" 2>/dev/null; then
      kill -TERM -- "-$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
    fi
  done
  if [ "$installed" = yes ]; then
    apt-get -o DPkg::Lock::Timeout=600 purge -y -q zelvaro >/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "check-deb: $*" >&2
  exit 1
}

echo "== lintian"
lintian --fail-on error,warning "$deb" || fail "lintian found errors or warnings (above)"

echo "== package fields"
dpkg-deb -I "$deb"
depends=$(dpkg-deb -f "$deb" Depends)
# Each package once: our list and dpkg-shlibdeps' must not both name one.
doubled=$(sed 's/, /\n/g' <<<"$depends" | awk '{print $1}' | sort | uniq -d)
[ -z "$doubled" ] || fail "Depends names $doubled more than once: $depends"
# libc6, libqt6widgets6 and libqt6charts6 come from dpkg-shlibdeps, the rest
# from our list; qt6-svg-plugins from Debian 13 on, where it holds Qt's SVG
# plugins.
svg_plugins=
if apt-cache show --no-all-versions qt6-svg-plugins >/dev/null 2>&1; then svg_plugins=qt6-svg-plugins; fi
for needed in libc6 libqt6widgets6 libqt6svg6 $svg_plugins libqt6charts6 fonts-noto-color-emoji \
  fonts-roboto-unhinted fonts-liberation2 fonts-dejavu-core; do
  grep -Eq "(^|, )$needed( |,|$)" <<<"$depends" || fail "Depends lacks $needed: $depends"
done

echo "== package files"
dpkg-deb -c "$deb"
files=$(dpkg-deb -c "$deb" | awk '{print $6}')
# A package whose programs all live in /usr/games is in section games; one
# with a program in /usr/bin too (the parents' viewer) is in education.
section=$(dpkg-deb -f "$deb" Section)
if grep -q '^\./usr/bin/.' <<<"$files"; then
  [ "$section" = education ] || fail "programs in /usr/bin, yet section $section"
else
  [ "$section" = games ] || fail "only games' programs, yet section $section"
fi
for path in ./usr/games/zelvaro ./usr/libexec/zelvaro/zelvaro \
  ./usr/share/man/man6/zelvaro.6.gz ./usr/share/doc/zelvaro/copyright \
  ./usr/share/doc/zelvaro/changelog.gz \
  ./usr/share/applications/$app_id.desktop \
  ./usr/share/icons/hicolor/scalable/apps/$app_id.svg \
  ./usr/share/metainfo/$app_id.metainfo.xml \
  ./usr/bin/zelvaro-progress \
  ./usr/share/applications/$progress_id.desktop \
  ./usr/share/icons/hicolor/scalable/apps/$progress_id.svg \
  ./usr/share/man/man1/zelvaro-progress.1.gz; do
  grep -qx "$path" <<<"$files" || fail "package lacks $path"
done

if [ "$(id -u)" -eq 0 ]; then
  echo "== installing $deb"
  installed=yes
  apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends "./$deb"
  root=
else
  echo "== unpacking $deb (not root, so not installing)"
  root=$work/root
  dpkg-deb -x "$deb" "$root"
fi

echo "== menu entry and metainfo"
# Hints count too (two main categories would show the game in two menus).
for entry in "$root/usr/share/applications/$app_id.desktop" \
  "$root/usr/share/applications/$progress_id.desktop"; do
  said=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $said"
  [ -z "$said" ] || fail "desktop-file-validate: $said"
done
appstreamcli validate --no-net "$root/usr/share/metainfo/$app_id.metainfo.xml"
grep -qx "Icon=$app_id" "$root/usr/share/applications/$app_id.desktop" ||
  fail "the menu entry names another icon"
progress_entry=$root/usr/share/applications/$progress_id.desktop
grep -qx "Name=Zelvaro Progress" "$progress_entry" || fail "the progress entry has another name"
grep -qx "Icon=$progress_id" "$progress_entry" || fail "the progress entry names another icon"
grep -qx "Categories=Education;" "$progress_entry" || fail "the progress entry is not in Education alone"

# The game starts as the menu starts it: from the entry's Exec line.
exec_line=$(sed -n 's/^Exec=//p' "$root/usr/share/applications/$app_id.desktop")
[ "$exec_line" = /usr/games/zelvaro ] || fail "the menu entry starts $exec_line"

echo "== first start from a fresh home folder"
home=$work/home
mkdir -p "$home" "$work/started-in"
data_file=$home/.local/share/zelvaro/kelvora_data.db
# On the virtual X server, a watch beside the game notes in $work/icon
# whether its window, once shown, carries an icon (Qt draws it from the SVG
# through the image plugins the package depends on).
(
  cd "$work/started-in"
  exec setsid env -u XDG_DATA_HOME HOME="$home" \
    xvfb-run -a -s "-screen 0 1280x800x24" \
    bash "$clone/scripts/watch-window.sh" "$work/icon" "$root$exec_line" >"$work/game.log" 2>&1
) &
game_pid=$!
for _ in $(seq 130); do
  [ -f "$data_file" ] && [ -e "$work/icon" ] && break
  kill -0 "$game_pid" 2>/dev/null || break
  sleep 0.5
done
[ -f "$data_file" ] || { cat "$work/game.log" >&2; fail "no $data_file after start"; }
[ -e "$work/icon" ] || { cat "$work/game.log" >&2; fail "the installed game showed no window"; }
grep -q '^_NET_WM_ICON(CARDINAL) = ' "$work/icon" ||
  fail "the installed game's window has no icon: $(cat "$work/icon")"
sleep 1
kill -0 "$game_pid" 2>/dev/null || { cat "$work/game.log" >&2; fail "the game ended by itself"; }
[ -z "$(ls -A "$work/started-in")" ] || fail "the game wrote into the folder it was started from"
echo "found $data_file; the game is running, its window with its icon"

# Starts zelvaro-progress with the home folder $1 in a session of its own
# ($progress_pid), and fails with $2 if it has ended by itself 3 s later.
start_progress() {
  (
    exec setsid env -u XDG_DATA_HOME HOME="$1" QT_QPA_PLATFORM=offscreen \
      "$root/usr/bin/zelvaro-progress" >"$work/progress.log" 2>&1
  ) &
  progress_pid=$!
  sleep 3
  kill -0 "$progress_pid" 2>/dev/null || { cat "$work/progress.log" >&2; fail "$2"; }
}

echo "== zelvaro-progress from a fresh home folder"
# With no data file yet it must start, say so, and make nothing.
progress_home=$work/progress-home
mkdir -p "$progress_home"
start_progress "$progress_home" "zelvaro-progress ended by itself"
[ -z "$(ls -A "$progress_home")" ] || fail "zelvaro-progress wrote into an empty home folder"
# And over the game's own home it reads the file the game just made, leaving
# it as it was.
kill -TERM -- "-$progress_pid" 2>/dev/null || true
wait "$progress_pid" 2>/dev/null || true
before=$(sha256sum <"$data_file")
start_progress "$home" "zelvaro-progress ended by itself on the game's file"
[ "$(sha256sum <"$data_file")" = "$before" ] || fail "zelvaro-progress changed the data file"
[ "$(ls -A "$(dirname "$data_file")")" = kelvora_data.db ] ||
  fail "a file appeared beside the data file: $(ls -A "$(dirname "$data_file")")"
echo "zelvaro-progress is running; stopping both programs"

echo "check-deb: passed in $((SECONDS - started)) s"
