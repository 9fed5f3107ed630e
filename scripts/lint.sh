#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails on a C++ file that differs from the committed .clang-format style, and
# on any finding of the checks in .clang-tidy over the game's sources and the
# tests. Needs the dev build (make build): its compile commands, and its
# record of which files each source includes.
#
# clang-tidy takes minutes a file where Qt's headers are many, so a file it
# found clean is remembered by a key over everything its verdict depends on:
# the file and every file it includes, the system's headers too (by
# content), its compile command, the checks and clang-tidy's version. Only files whose key
# is new are checked again; findings are never remembered. The cache lives
# outside the clone ($ZELVARO_TIDY_CACHE, else ~/.cache/zelvaro/clang-tidy),
# so fresh clones share it; deleting it gives a full run.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

mapfile -t sources < <(git ls-files '*.cpp' '*.h')
clang-format --dry-run -Werror "${sources[@]}"
echo "formatting: ${#sources[@]} files as committed"

# clang-tidy reads the dev build's compile commands without the precompiled
# headers: GCC's cannot be read by clang, and each file must stand on its own
# includes anyway.
build=build/dev
tidy=$build/tidy
mkdir -p "$tidy"
sed -E 's# -Winvalid-pch -include [^ ]*/cmake_pch\.hxx##g' $build/compile_commands.json \
  >$tidy/compile_commands.json

cache=${ZELVARO_TIDY_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/zelvaro/clang-tidy}
mkdir -p "$cache"
mapfile -t checked < <(git ls-files 'src/*.cpp' 'tests/*.cpp')

# Each object's included files, as the compiler recorded them: "object file"
# lines. A source built into several objects lists the union. Paths the
# compiler was given relative to the build folder are made whole.
ninja -C $build -t deps >$tidy/deps.txt
awk -v build="$root/$build" '/^[^ ].*: #deps/ { object = substr($1, 1, length($1) - 1); next }
  NF == 1 { print object "\t" ($1 ~ /^\// ? "" : build "/") $1 }' $tidy/deps.txt |
  sed -E ':a; s#/[^/]+/\.\./#/#; ta' >$tidy/deps.tsv
# The content of every file that any source includes, the system's too (a
# package upgrade checks the files that include what it changed). The record
# keeps the objects of sources since deleted, and the headers deleted with
# them: only files that still exist are read (the build just made has brought
# every source that is left up to date).
cut -f2 $tidy/deps.tsv | sort -u | while IFS= read -r included; do
  if [ -e "$included" ]; then printf '%s\0' "$included"; fi
done | xargs -0 -r sha256sum >$tidy/hashes.txt
{ clang-tidy --version; cat .clang-tidy tests/.clang-tidy; } | sha256sum | cut -c1-64 >$tidy/stamp
# Each source's compile command, with the clone's path taken out; and each
# source built with a precompiled header, with that header's object (the
# compiler records none of the headers it holds among the source's own).
value='{ v = $0; sub(/^[ \t]*"[a-z]+": "/, "", v); sub(/",?[ \t]*$/, "", v) }'
awk "/\"command\":/ $value /\"command\":/ { command = v } /\"file\":/ $value
  /\"file\":/ { print v \"\t\" command }" $build/compile_commands.json >$tidy/commands-raw.tsv
sed -E 's# -Winvalid-pch -include [^ ]*/cmake_pch\.hxx##g' $tidy/commands-raw.tsv |
  sed "s#$root#@#g" >$tidy/commands.tsv
awk -F'\t' -v build="$root/$build/" 'match($2, /-include [^ ]*cmake_pch\.hxx/) {
  pch = substr($2, RSTART + 9, RLENGTH - 9) ".gch"; sub(build, "", pch); print $1 "\t" pch }' \
  $tidy/commands-raw.tsv >$tidy/pch.tsv

# The key of source $1: the contents of what it includes and of what the
# precompiled header it was built with includes (clang-tidy reads those
# headers itself), in the order of the contents (generated files lie in
# folders named after the clone's path); its command and the stamp. Fails for a source the dev
# build has not compiled.
key_of() {
  local objects
  objects=$(awk -F'\t' -v source="$root/$1" '$2 == source { print $1 }' $tidy/deps.tsv)
  [ -n "$objects" ] || return 1
  objects+=$'\n'$(awk -F'\t' -v source="$root/$1" '$1 == source { print $2 }' $tidy/pch.tsv)
  {
    awk -F'\t' 'NR == FNR { wanted[$1]; next } ($1 in wanted) { print $2 }' \
      <(printf '%s\n' "$objects") $tidy/deps.tsv | sort -u |
      awk 'NR == FNR { hash[$2] = $1; next } { print hash[$1] }' $tidy/hashes.txt - | sort
    awk -F'\t' -v source="@/$1" '$1 == source { print $2 }' $tidy/commands.tsv
    cat $tidy/stamp
  } | sha256sum | cut -c1-64
}

todo=()
keys=()
for source in "${checked[@]}"; do
  if key=$(key_of "$source") && [ -e "$cache/$key" ]; then continue; fi
  todo+=("$source")
  keys+=("${key:-}")
done
echo "clang-tidy: ${#checked[@]} files, $((${#checked[@]} - ${#todo[@]})) clean as before," \
  "${#todo[@]} to check"

# Each file on its own, and a clean one remembered at once, so what was
# found clean counts even when another file fails or the run is stopped.
export tidy cache
results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT
for i in "${!todo[@]}"; do
  printf '%s %s %s\n' "$i" "${todo[$i]}" "${keys[$i]:--}"
done | xargs -r -P "$(nproc)" -L 1 bash -c '
  if clang-tidy -p "$tidy" --quiet "$2" >"$0/$1.out" 2>&1; then
    touch "$0/$1.ok"
    [ "$3" = - ] || touch "$cache/$3"
  fi' "$results"
failed=0
for i in "${!todo[@]}"; do
  [ -e "$results/$i.ok" ] && continue
  failed=$((failed + 1))
  grep -v ' warnings\? generated\.$' "$results/$i.out" || true
done
[ "$failed" -eq 0 ] || {
  echo "clang-tidy: $failed of ${#todo[@]} files with findings (above)" >&2
  exit 1
}
echo "clang-tidy: ${#checked[@]} files clean"
