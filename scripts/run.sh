#!/usr/bin/env bash
# Installs what is missing, builds the framework and the `cairns` program in
# Release, and runs the main job.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

"$root/scripts/install-deps.sh"

# Cache compiles by paths relative to the clone, so another clone of the same
# sources (CI) reuses them.
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1

cmake -S "$root" -B "$root/build/release" -G Ninja \
  -DCMAKE_BUILD_TYPE=Release -DQJ_BUILD_TESTS=OFF -DQJ_BUILD_BENCH=ON
cmake --build "$root/build/release" -j "$(nproc)" --target cairns

"$root/build/release/bin/cairns" --help
