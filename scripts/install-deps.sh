#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the system packages the game needs to build, run and test
# (with --fuzz: also what the fuzzer build needs).
# Idempotent: does nothing when everything is already present.
# With --packaging, also the tools that build and check the Debian package.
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
  # the progress program's charts (Qt Charts needs the OpenGL headers to configure)
  qt6-charts-dev libqt6opengl6-dev
  xvfb xauth
)
case "${1:-}" in
  # `make package` also checks and builds the Debian package.
  # (x11-utils: xwininfo, with which CI sees the installed game's window.)
  --packaging) packages+=(dpkg-dev file desktop-file-utils appstream lintian x11-utils) ;;
  # `make fuzz` (run by CI) also builds with clang and its sanitizer and
  # fuzzer runtimes.
  --fuzz) packages+=(clang-14 libclang-rt-14-dev) ;;
  # `make lint` (run by CI) checks formatting and runs clang-tidy.
  --lint) packages+=(clang-format clang-tidy) ;;
  # Looking at the progress program's PDF reports as pictures (pdftoppm).
  --pdf) packages+=(poppler-utils) ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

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
apt-get -o DPkg::Lock::Timeout=600 update -q
apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends "${missing[@]}"
