#!/usr/bin/env bash
# Writes the saved node of the sample user block,
# examples/blocks/Saved Note.cairn/Contents/Resources/cairn.dat, with the
# generator in tools/ (built in build/tools). The output is committed; run this
# again after changing the generator or the node archive format.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build/tools"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQJ_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j 4 --target user_block_data qj_resources
CAIRNS_RESOURCES="$build/lib/QJCairnsKit.resources" \
  "$build/bin/user_block_data" "$root/examples/blocks" \
  "$root/examples/blocks/Saved Note.cairn/Contents/Resources/cairn.dat"
