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

mapfile -t game < <(git ls-files 'src/*.cpp')
printf '%s\n' "${game[@]}" | xargs -P "$(nproc)" -n 4 clang-tidy -p build/dev --quiet
echo "clang-tidy: ${#game[@]} files clean"
