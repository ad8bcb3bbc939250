#!/usr/bin/env bash
# The 32-bit leg of the test command. Builds the tree for i386 in Release
# without the sanitizers (build/i386, with cmake/i386-linux-gnu.cmake), runs
# its headless test programs and the editor's display smoke test, and checks
# that the 32-bit and the 64-bit `cairns` agree: the same published site byte
# for byte, the same saved documents, each opening the other's documents with
# the same trees, and each refusing the other's framework.
#
#   scripts/test-i386.sh [--whole] [BUILD64]
#
# BUILD64 is an x86-64 build with `cairns` built (default build/test, the
# sanitizer build scripts/test.sh makes first; a Release build serves too).
# The i386 packages come from `scripts/install-deps.sh --i386`.
#
# The leg builds what the word size can change: the framework, `cairns`, the
# test programs of the layers under the editor and the fuzz corpora's replays
# (and, where the display smoke test runs, the editor and its test program).
# The rest of the tree (the host program's own tests and the benchmarks) does
# the same on both word sizes and would put the whole test command over its 40
# minutes on two cores from a cold compiler cache; --whole builds and runs it
# too.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=$(nproc)
whole=0
if [ "${1:-}" = --whole ]; then
  whole=1
  shift
fi
build64=$(cd "${1:-$root/build/test}" && pwd)
build32=$root/build/i386

fail() {
  echo "32-bit check failed: $*" >&2
  exit 1
}
# The 32-bit programs run on this machine's own kernel. Some kernels (virtual
# machines without IA-32 emulation) refuse every one of them with "Exec format
# error"; there the kernel is taught to hand them to qemu's user-mode emulator
# (qemu-user, from scripts/install-deps.sh --i386) through binfmt_misc, so that
# ctest, CMake's test discovery and this script start them unchanged. Two
# things still fail there: a 32-bit program cannot start
# another one through QProcess (Qt asks for a vfork-style child with a pidfd,
# clone(CLONE_VM|CLONE_VFORK|CLONE_PIDFD), which the emulator refuses with
# EINVAL), and the web engine cannot start its helper processes; the tests
# that do either are left out under the emulator, and the leg says so.
emulated=0
[ -e /lib/ld-linux.so.2 ] || fail "the i386 C library is not installed (scripts/install-deps.sh --i386)"
if ! /lib/ld-linux.so.2 --version >/dev/null 2>&1; then
  binfmt=/proc/sys/fs/binfmt_misc
  [ -e "$binfmt/register" ] || mount -t binfmt_misc binfmt_misc "$binfmt" 2>/dev/null || true
  if [ -e "$binfmt/register" ] && [ ! -e "$binfmt/qemu-i386" ] && command -v qemu-i386 >/dev/null; then
    # qemu's own entry for i386 ELF programs (its qemu-binfmt-conf.sh): the
    # header of a 32-bit little-endian x86 executable or shared object.
    printf '%s' ':qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:'"$(command -v qemu-i386)"':F' \
      >"$binfmt/register" 2>/dev/null || true
  fi
  /lib/ld-linux.so.2 --version >/dev/null 2>&1 ||
    fail "this machine's kernel does not run 32-bit programs, and qemu-i386 could not be registered with binfmt_misc (scripts/install-deps.sh --i386 installs qemu-user; registering needs root)"
fi
# Registered by an earlier run, the emulator answers the check above itself.
if grep -qx enabled /proc/sys/fs/binfmt_misc/qemu-i386 2>/dev/null; then
  echo "32-bit leg: this kernel does not run 32-bit programs; they run under qemu-i386 through binfmt_misc"
  emulated=1
fi

export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
# Under the emulator the editor cannot run, so it is not built (its drawing
# half, the edit window and their Qt Widgets code are a sixth of the leg's
# compile); `cairns` then has every other command.
editor=ON
[ "$emulated" = 0 ] || editor=OFF
# -O2 rather than Release's -O3: the same faults show, in less compile time
# (--whole builds the shipped -O3).
opt="-O2 -DNDEBUG"
[ "$whole" = 0 ] || opt="-O3 -DNDEBUG"
cmake -S "$root" -B "$build32" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_C_FLAGS_RELEASE="$opt" -DCMAKE_CXX_FLAGS_RELEASE="$opt" \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/i386-linux-gnu.cmake" -DQJ_BUILD_TESTS=ON -DQJ_BUILD_BENCH=$whole \
  -DQJ_BUILD_WIDGET_TESTS=OFF -DQJ_BUILD_EDITOR=$editor >/dev/null
if [ "$whole" = 1 ]; then
  targets=(all)
else
  targets=(QJCairnsKit_32 cairns foundation_tests host_tests kit_tests nodes_tests page_tests template_tests image_tests)
  targets+=($(ninja -C "$build32" -t targets all | sed -n 's/^\([a-z0-9_]*_replay\): .*/\1/p'))
  [ "$emulated" = 1 ] || targets+=(QJCairnsKitEditor_32 app_display_tests)
fi
cmake --build "$build32" -j "$jobs" --target "${targets[@]}" -- --quiet

word_size() { # the ELF class of a file: 1 is 32-bit, 2 is 64-bit
  od -An -tu1 -j4 -N1 "$1" | tr -d ' '
}
for library in libQJCairnsKit_32.so libQJCairnsKitNetwork_32.so; do
  [ "$(word_size "$build32/lib/$library")" = 1 ] || fail "$library is not a 32-bit library"
done
[ "$(word_size "$build32/bin/cairns")" = 1 ] || fail "build/i386/bin/cairns is not a 32-bit program"

# Qt's i386 image format plugins (TIFF, WebP) cannot be installed beside the
# x86-64 ones; the 32-bit runs find them unpacked in the build folder.
plugins32=$("$root/scripts/install-deps.sh" --i386-image-plugins "$build32/qt6-image-plugins")

# The headless programs; the widgets' test programs are not built for this
# leg (their results do not depend on the word size). The editor gets one
# display smoke test below.
left_out='^app_display_tests$'
if [ "$emulated" = 1 ]; then
  # The suites that start a program of their own (cairns, the archive peer, the
  # updater's killed child).
  left_out+='|^(CairnsBlockShow|CairnsCommandLine|CairnsInstall|CairnsProgram|CairnsPublish|CairnsTextSite|CloudPublish|DocumentLock|HostileBundle|LibraryCommand|ProblemMessages|QJArchivePeer|QJEveryBlockPage|QJSitePictures|QJSiteTidy|RefusedPictures|SiteDocument|SitePublish|UpdateCommand)[.]|^UpdateService[.]KilledAtEachFaultPoint'
  echo "32-bit leg: under the emulator the tests that start a program of their own, and the editor's display smoke test, are not run"
fi
# Programs the leg did not build register a placeholder test each.
left_out+='|_NOT_BUILT$'
QT_PLUGIN_PATH=$plugins32 ctest --test-dir "$build32" --output-on-failure -j "$jobs" -E "$left_out"

if [ "$emulated" = 0 ]; then
  echo "32-bit editor: a page opens and a click selects a block"
  QT_PLUGIN_PATH=$plugins32 QTWEBENGINE_DISABLE_SANDBOX=1 QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu \
    CAIRNS_RESOURCES="$build32/lib/QJCairnsKit.resources" CAIRNS_SOURCE_DIR="$root" \
    xvfb-run -a -s "-screen 0 1280x1024x24" "$build32/bin/app_display_tests" \
    --gtest_filter=QJEditWindowDisplayTest.AClickInAShownPageSelectsABlock --gtest_brief=1
fi

# A sanitizer build's program loads the framework with dlopen, whose threads
# LeakSanitizer's exit-time scan cannot read (as in the app tests).
cairns64() { ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 "$build64/bin/cairns" "$@"; }
cairns32() { QT_PLUGIN_PATH=$plugins32 "$build32/bin/cairns" "$@"; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Neither run reads or writes the real home folder's library or caches.
export XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache XDG_CONFIG_HOME=$work/config

echo "32-bit cairns: each word size refuses the other's framework"
refuses() { # program, other framework, text the refusal holds
  local out status=0
  out=$(CAIRNS_FRAMEWORK=$2 "$1" --version 2>&1) || status=$?
  [ "$status" = 2 ] || fail "$1 with $2 exited $status, not 2: $out"
  [[ "$out" == *"$3"* ]] || fail "$1 with $2 did not say \"$3\": $out"
}
refuses cairns64 "$build32/lib/libQJCairnsKit_32.so" "it is a 32-bit library and this cairns is 64-bit"
refuses cairns32 "$build64/lib/libQJCairnsKit_64.so" "it is a 64-bit library and this cairns is 32-bit"

echo "32-bit cairns: documents, archives and published sites agree with the 64-bit ones"
for bits in 64 32; do
  mkdir -p "$work/made$bits"
  "cairns$bits" site new "$work/made$bits/Sample.cairnssite" --from "$root/examples/site" >/dev/null
done
# A document made by either opens in both with the same pages and trees.
for made in made64 made32; do
  doc=$work/$made/Sample.cairnssite
  diff -u <(cairns64 site open "$doc" --tree) <(cairns32 site open "$doc" --tree) ||
    fail "the $made document opens differently in the two programs"
done
# Saving one document with either program writes the same files: the pages'
# keyed archives, settings and global values byte for byte (the logs hold
# the time of the save).
for bits in 64 32; do
  mkdir -p "$work/saved$bits"
  "cairns$bits" site save "$work/made64/Sample.cairnssite" --as "$work/saved$bits/Sample.cairnssite" >/dev/null
done
diff -r --exclude=log.txt "$work/saved64" "$work/saved32" || fail "the two programs save the same document differently"
# The published site: two 64-bit runs agree first, then the 32-bit run agrees
# with them. The list of written files differs only in the times it records.
publish() { # program, output folder
  "$1" publish --site "$work/made64/Sample.cairnssite" --out "$2" --quiet
  sed -i '/"modified":/d' "$2/.cairns-published.json"
}
publish cairns64 "$work/site64a"
publish cairns64 "$work/site64b"
publish cairns32 "$work/site32"
diff -r "$work/site64a" "$work/site64b" || fail "two 64-bit runs publish different sites"
if [ "$emulated" = 0 ]; then
  diff -r "$work/site64a" "$work/site32" || fail "the 32-bit cairns publishes a different site"
else
  # Under the emulator a few pixels of one rendered picture come out one step
  # apart: a 64-bit Release `cairns` run under qemu-x86_64 writes the same
  # picture as the 32-bit one, so the difference is the emulator's, not the
  # word size's. There the pictures are left out, with their sizes in the list
  # of written files; every other file must agree.
  for site in site64a site32; do
    sed -i '/[.]png": {$/{n;/"size":/d}' "$work/$site/.cairns-published.json"
  done
  others=$(diff -rq "$work/site64a" "$work/site32" | grep -v '[.]png differ$' || true)
  [ -z "$others" ] || fail "the 32-bit cairns publishes a different site: $others"
  echo "32-bit leg: under the emulator the published pictures are not compared"
fi
echo "32-bit leg passed"
