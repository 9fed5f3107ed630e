#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails on a C++ file that differs from the committed .clang-format style, and
# on any finding of the checks in .clang-tidy over the game's sources. Needs
# build/dev/compile_commands.json (make build).
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t sources < <(git ls-files '*.cpp' '*.h')
clang-format --dry-run -Werror "${sources[@]}"
echo "formatting: ${#sources[@]} files as committed"

# clang-tidy reads the dev build's compile commands without the precompiled
# headers: GCC's cannot be read by clang, and each file must stand on its own
# includes anyway.
mkdir -p build/dev/tidy
sed -E 's# -Winvalid-pch -include [^ ]*/cmake_pch\.hxx##g' build/dev/compile_commands.json \
  >build/dev/tidy/compile_commands.json
mapfile -t game < <(git ls-files 'src/*.cpp')
printf '%s\n' "${game[@]}" | xargs -P "$(nproc)" -n 4 clang-tidy -p build/dev/tidy --quiet
echo "clang-tidy: ${#game[@]} files clean"
