#!/usr/bin/env bash
# Installs what is missing, builds the framework and the `cairns` program in
# Release, publishes the sample site (examples/site) and prints the path of its
# home page, ready to open in a browser.
#
# Usage: scripts/run.sh [OUTPUT_FOLDER]   (default: build/release/site-out)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=${1:-"$root/build/release/site-out"}

"$root/scripts/install-deps.sh"

# Cache compiles by paths relative to the clone, so another clone of the same
# sources (CI) reuses them.
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1

cmake -S "$root" -B "$root/build/release" -G Ninja \
  -DCMAKE_BUILD_TYPE=Release -DQJ_BUILD_TESTS=OFF -DQJ_BUILD_BENCH=ON
cmake --build "$root/build/release" -j "$(nproc)" --target cairns

# Prints every page it writes; the home page is the one at the site's root.
"$root/build/release/bin/cairns" publish --site "$root/examples/site" --out "$out" >/dev/null
home=$(cd "$out" && pwd)/index.html
echo "Home page: $home"
echo "Pictures page: $(dirname "$home")/pictures/index.html"
