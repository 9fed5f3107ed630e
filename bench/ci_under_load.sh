#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# CI as the team's 2-core machines meet it on a busy day: .ci/run on a fresh
# clone of this checkout's HEAD, held to two CPUs (taskset), with two busy
# loops on the same two CPUs beside it, so the load average stays near 4
# whatever the machine has. Prints CI's own step lines and its total.
# Usage: bench/ci_under_load.sh [CPUS] [LOOPS]   (defaults "0,1" and 2)
set -euo pipefail
cd "$(dirname "$0")/.."
cpus=${1:-0,1}
loops=${2:-2}
clone=$(mktemp -d)
log=$clone.log
busy=()
cleanup() {
  for pid in "${busy[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$clone"
}
trap cleanup EXIT
git clone -q "$PWD" "$clone"
commit=$(git -C "$clone" rev-parse --short HEAD)
for _ in $(seq "$loops"); do
  taskset -c "$cpus" bash -c 'while :; do :; done' &
  busy+=($!)
done
began=$SECONDS
status=0
(cd "$clone" && CI=true taskset -c "$cpus" .ci/run) >"$log" 2>&1 </dev/null || status=$?
echo "commit $commit, CPUs $cpus, $loops busy loops beside CI"
grep -E '^=== ' "$log" || true
echo "whole: $((SECONDS - began)) s, exit status $status (log: $log)"
exit "$status"
