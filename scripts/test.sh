#!/usr/bin/env bash
# Installs what is missing, builds the test suite with AddressSanitizer and
# UndefinedBehaviorSanitizer, runs it, and then runs the 32-bit leg in
# Release (scripts/test-i386.sh).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=$(nproc)

"$root/scripts/install-deps.sh"
# The 32-bit leg's packages are fetched while the sanitizer build compiles and
# installed only once it is done: an i386 library must have its x86-64 twin's
# version, so installing one can upgrade the x86-64 headers (libc6-dev) under a
# running compiler and leave every precompiled header stale. Fetching changes
# nothing installed. The fetch never outlives the script.
i386_log=$(mktemp)
"$root/scripts/install-deps.sh" --i386 --download-only >"$i386_log" 2>&1 &
i386_fetch=$!
trap 'kill "$i386_fetch" 2>/dev/null || true; wait "$i386_fetch" 2>/dev/null || true; rm -f "$i386_log"' EXIT

# Cache compiles by paths relative to the clone, so another clone of the same
# sources (CI) reuses them.
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1

# Line tables only and no optimisation: the sanitizers' reports keep file and
# line, and the build costs about half of a full-debug one on a small machine.
# Built with clang, which compiles the instrumented code in about two thirds of
# GCC's time; the 32-bit leg builds the tree with GCC, so the faults either
# compiler refuses stop the test command.
cmake -S "$root" -B "$root/build/test" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g1 -O0" -DQJ_SANITIZE=ON
cmake --build "$root/build/test" -j "$jobs"

# Installed from the fetched files before the suite runs, so that the suite
# runs on the system the 32-bit leg then uses.
if ! wait "$i386_fetch"; then
  cat "$i386_log" >&2
  echo "fetching the 32-bit build's packages failed (scripts/install-deps.sh --i386 --download-only)" >&2
  exit 1
fi
if ! "$root/scripts/install-deps.sh" --i386 >"$i386_log" 2>&1; then
  cat "$i386_log" >&2
  echo "installing the 32-bit build's packages failed (scripts/install-deps.sh --i386)" >&2
  exit 1
fi
grep '^Installing:' "$i386_log" || true

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tests/lsan.supp}
ctest --test-dir "$root/build/test" --output-on-failure -j "$jobs"

# The tree built for i386 in Release, as far as the word size can change it:
# its tests, and its `cairns` checked against the sanitizer build's. It is also
# the suite's optimised build, with the other compiler, which warns (and stops)
# where the sanitizer build does not; an x86-64 Release build on top would
# double the compile time on a small machine and check nothing more.
"$root/scripts/test-i386.sh" "$root/build/test"
