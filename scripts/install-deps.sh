#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the system packages the game needs to build, run and test
# (with --fuzz: also what the fuzzer build needs; with --orca: the screen
# reader test's).
# Idempotent: does nothing when everything is already present.
# With --packaging, also the tools that build the Debian package; with
# --package-checks, those that check it.
# Only installing needs root: a normal user is asked for sudo, and only when
# something is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache
  qt6-base-dev qt6-base-dev-tools libgl-dev
  qt6-base-private-dev
  libsqlite3-dev libsqlitecpp-dev sqlite3
  fonts-noto-color-emoji fonts-roboto-unhinted fonts-liberation2 fonts-dejavu-core
  fonts-wqy-microhei
  libqt6svg6
  # the progress program's charts (Qt Charts needs the OpenGL headers to configure;
  # from Debian 13 on, qt6-base-dev provides them under this name)
  qt6-charts-dev libqt6opengl6-dev
  xvfb xauth
)
# Packages only some releases have, installed where apt offers them: from
# Debian 13 on, Qt's SVG image and icon plugins (the window icon) are a
# package of their own.
where_offered=(qt6-svg-plugins)
case "${1:-}" in
  # `make package` also builds the Debian package (dpkg-shlibdeps and file
  # find what its programs link).
  --packaging) packages+=(dpkg-dev file) ;;
  # CI's checks of the package and of the installed programs
  # (scripts/check-deb.sh, scripts/check-install.sh; x11-utils: xwininfo, with
  # which they see the installed game's window).
  --package-checks) packages+=(desktop-file-utils appstream lintian x11-utils) ;;
  # `make fuzz` (run by CI) also builds with the release's clang and its
  # sanitizer and fuzzer runtimes.
  --fuzz) packages+=(clang libclang-rt-dev) ;;
  # `make lint` (run by CI) checks formatting and runs clang-tidy.
  --lint) packages+=(clang-format clang-tidy) ;;
  # CI's check on a fresh Debian 13 (scripts/check-fresh-debian.sh) makes a
  # root of it.
  --fresh-debian) packages+=(debootstrap) ;;
  # `make orca` plays a quiz with the real screen reader: Orca speaking
  # through speech-dispatcher and espeak-ng, on a private X server (Xvfb,
  # above) with a window manager, a session bus and the accessibility bus;
  # xdotool presses the keys, python3-pyatspi reads the game's tree.
  --orca) packages+=(orca speech-dispatcher speech-dispatcher-espeak-ng espeak-ng
    at-spi2-core python3-pyatspi xdotool dbus-x11 openbox) ;;
esac

# What is installed, by name and by every name an installed package provides
# (a virtual name is present once a package that provides it is).
present() {
  dpkg-query -W -f='${db:Status-Abbrev} ${Package}, ${Provides}\n' 2>/dev/null |
    awk '$1 == "ii"' | cut -d' ' -f2- | sed -E 's/\([^)]*\)//g; s/[ ,]+/\n/g' | sed '/^$/d'
}
offered() { apt-cache show --no-all-versions "$1" >/dev/null 2>&1; }
missing_packages() {
  local have p
  have=$(present)
  missing=()
  for p in "${packages[@]}"; do
    grep -qxF "$p" <<<"$have" || missing+=("$p")
  done
  for p in "${where_offered[@]}"; do
    grep -qxF "$p" <<<"$have" || ! offered "$p" || missing+=("$p")
  done
}
missing_packages

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null; then
    echo "Installing ${missing[*]} needs root; asking sudo." >&2
    exec sudo bash "$0" "$@"
  fi
  echo "Missing packages: ${missing[*]}. Run this script as root." >&2
  exit 1
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
# apt finishes what dpkg has begun when Ctrl+C comes (sudo hands it the key,
# not make), and would then answer success: the Ctrl+C is remembered and
# answered as an interrupted command's 130, so `make run` starts nothing.
interrupted=no
trap 'interrupted=yes' INT
stop_if_interrupted() {
  if [ "$interrupted" = yes ]; then
    echo "Stopped by Ctrl+C; run the command again to install the rest." >&2
    exit 130
  fi
}
apt-get -o DPkg::Lock::Timeout=600 update -q
stop_if_interrupted
# The fresh lists may offer what the old ones did not.
missing_packages
apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends "${missing[@]}"
stop_if_interrupted
