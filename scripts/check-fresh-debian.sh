#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The README's `make test` as a new user meets it on a fresh Debian (13,
# trixie, unless another release is named: `check-fresh-debian.sh bookworm`):
# in a minimal root of it (debootstrap --variant=minbase) with git, make and sudo, a
# normal user clones this checkout's HEAD and runs `make test`, which installs
# what it needs through sudo; a second `scripts/install-deps.sh` must then
# install nothing and ask nothing. Then the Debian package is built and
# checked there as on the machine (scripts/check-deb.sh, lintian included).
#
# The root is made from the Debian mirror apt here is configured with, and
# kept under the cache folder ($XDG_CACHE_HOME, else ~/.cache) between runs:
# a later run reuses it with its packages and its compiler cache, and only
# the clone is new. Needs root (debootstrap, chroot, mounts); the mounts live
# in a mount namespace of their own and go with it.
set -euo pipefail
cd "$(dirname "$0")/.."

release=${1:-trixie}
cache=${XDG_CACHE_HOME:-$HOME/.cache}/zelvaro
root=$cache/root-$release
user=pupil

fail() {
  echo "check-fresh-debian: $*" >&2
  exit 1
}
[ "$(id -u)" -eq 0 ] || fail "needs root, for debootstrap and chroot"
# Each step's heading, with the time the step before it took.
began=
step() {
  [ -z "$began" ] || echo "   (took $((SECONDS - began)) s)"
  began=$SECONDS
  [ $# -eq 0 ] || echo "== $*"
}
bash scripts/install-deps.sh --fresh-debian

# The mirror: the one apt's own lists of Debian's archive come from.
mirror=$(apt-get indextargets --format '$(ORIGIN)|$(LABEL)|$(REPO_URI)' |
  awk -F'|' '$1 == "Debian" && $2 == "Debian" { print $3; exit }')
[ -n "$mirror" ] || fail "apt names no mirror of Debian's archive"

# A root whose making was cut short is made again.
if [ ! -e "$root/.made" ]; then
  rm -rf "$root"
  mkdir -p "$cache"
  step "debootstrap $release from $mirror"
  debootstrap --variant=minbase "$release" "$root" "$mirror" >"$cache/debootstrap-$release.log" 2>&1 ||
    { tail -20 "$cache/debootstrap-$release.log" >&2; fail "debootstrap failed"; }
  touch "$root/.made"
fi
# The machine's name servers, and its own name (which sudo looks up).
cp /etc/resolv.conf "$root/etc/resolv.conf"
grep -qxF "127.0.1.1 $(hostname)" "$root/etc/hosts" 2>/dev/null ||
  echo "127.0.1.1 $(hostname)" >>"$root/etc/hosts"

# Runs a command as root in the fresh root; with ZELVARO_OFFLINE=1, in
# a network namespace of its own, where an X server started inside cannot
# meet the machine's own (X's abstract sockets belong to the namespace).
inside() {
  local unshare=(unshare --mount --propagation private)
  [ "${ZELVARO_OFFLINE:-0}" = 1 ] && unshare+=(--net)
  "${unshare[@]}" bash -c '
    root=$1; shift
    mount -t proc proc "$root/proc"
    mount --rbind /dev "$root/dev"
    mount --rbind /sys "$root/sys"
    mount -t tmpfs tmpfs "$root/tmp"
    exec chroot "$root" "$@"' inside "$root" "$@"
}
as_user() { inside su - "$user" -c "cd zelvaro && $1"; }

step "what a new user has: git, make and sudo"
inside apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends \
  git make sudo ca-certificates >/dev/null
inside id "$user" >/dev/null 2>&1 || inside useradd -m -s /bin/bash "$user"
# Nobody is at a terminal to type the user's password.
echo "$user ALL=(ALL) NOPASSWD: ALL" >"$root/etc/sudoers.d/$user"
chmod 0440 "$root/etc/sudoers.d/$user"

step "a fresh clone of $(git rev-parse --short HEAD)"
rm -rf "$root/home/$user/zelvaro"
git clone -q --no-hardlinks "$PWD" "$root/home/$user/zelvaro"
git -C "$root/home/$user/zelvaro" checkout -q "$(git rev-parse HEAD)"
inside chown -R "$user:$user" "/home/$user/zelvaro"

step "make test, as $user"
as_user "make test"
step "a second install: nothing to install, nothing asked"
said=$(as_user "bash scripts/install-deps.sh" 2>&1) || fail "the second install failed: $said"
[ -z "$said" ] || fail "the second install did something: $said"

step "the Debian package, built as $user"
# As the user, with the umask Debian 13 gives users (0002), which once gave the
# package's folders mode 0775; check-deb.sh then unpacks the package and
# starts the game from it, on a virtual X server of its own.
inside bash -c "cd /home/$user/zelvaro && bash scripts/install-deps.sh --packaging >/dev/null &&
  bash scripts/install-deps.sh --package-checks >/dev/null"
ZELVARO_OFFLINE=1 as_user "umask 0002 && bash scripts/check-deb.sh"
step
echo "check-fresh-debian: passed on $release"
