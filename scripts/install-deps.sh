#!/usr/bin/env bash
# Installs every Debian package the project needs, and only what is missing.
# This is the one place that lists packages.
#
#   scripts/install-deps.sh          the x86-64 build's packages
#   scripts/install-deps.sh --i386   also the 32-bit build's: the multilib
#                                    compilers and the i386 libraries (adds the
#                                    i386 architecture to dpkg first)
#   scripts/install-deps.sh --i386 --download-only
#                                    only fetches what --i386 would install
#                                    into apt's cache, changing nothing
#                                    installed
#   scripts/install-deps.sh --i386-image-plugins DIR
#                                    unpacks Qt's i386 image format plugins
#                                    (TIFF, WebP and others) into DIR, for the
#                                    32-bit runs' QT_PLUGIN_PATH
set -euo pipefail

usage() {
  echo "usage: $0 [--i386 [--download-only]] [--i386-image-plugins DIR]" >&2
  exit 1
}
with_i386=0
download_only=()
image_plugins_dir=
while [ $# -gt 0 ]; do
  case "$1" in
    --i386) with_i386=1 ;;
    --download-only) download_only=(--download-only) ;;
    --i386-image-plugins) [ $# -ge 2 ] || usage; image_plugins_dir=$2; shift ;;
    *) usage ;;
  esac
  shift
done

# qt6-image-formats-plugins is no "Multi-Arch: same" package: installing its
# i386 build removes the x86-64 one. The 32-bit runs take its files unpacked
# into a folder of their own instead; the libraries the plugins need are
# installed for i386 below.
if [ -n "$image_plugins_dir" ]; then
  plugins=$image_plugins_dir/usr/lib/i386-linux-gnu/qt6/plugins
  if [ ! -d "$plugins/imageformats" ]; then
    download=$(mktemp -d)
    chmod 755 "$download" # apt fetches as its own user
    (cd "$download" && apt-get download -qq qt6-image-formats-plugins:i386)
    mkdir -p "$image_plugins_dir"
    dpkg -x "$download"/qt6-image-formats-plugins_*_i386.deb "$image_plugins_dir"
    rm -rf "$download"
  fi
  echo "$plugins"
  exit 0
fi

# libmimalloc-dev: the allocator a Release `cairns` links (see app/CMakeLists.txt).
# x11proto-dev: the key names the tests that type through the X server use.
packages=(
  build-essential cmake ninja-build ccache pkg-config git
  clang libclang-rt-14-dev
  qt6-base-dev qt6-base-dev-tools qt6-webengine-dev qt6-webengine-dev-tools
  qt6-image-formats-plugins qt6-svg-dev
  libicu-dev libplist-dev libplist-utils libmimalloc-dev
  libarchive-dev libssl-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libcpp-httplib-dev php-cli
  xvfb xauth libxcb1-dev x11proto-dev
  chromium tidy
  libjs-jquery libjs-jquery-ui libjs-mootools
  gobjc gnustep-base-runtime libgnustep-base-dev gnustep-make
)

# The 32-bit build (cmake/i386-linux-gnu.cmake) compiles with the x86-64
# multilib compilers and Qt's x86-64 host tools, and links these i386
# libraries. Every one is "Multi-Arch: same", so it installs beside its x86-64
# twin at the same version (apt may upgrade the x86-64 one to match); check
# that field before adding one here. qemu-user runs the 32-bit programs on a
# kernel that cannot (scripts/test-i386.sh).
i386_packages=(
  gcc-multilib g++-multilib qemu-user
  qt6-base-dev:i386 qt6-webengine-dev:i386 qt6-webchannel-dev:i386
  qt6-svg-dev:i386 libmng1:i386 libtiff6:i386 libwebp7:i386 libwebpdemux2:i386 libwebpmux3:i386
  libicu-dev:i386 libplist-dev:i386 libarchive-dev:i386 libssl-dev:i386 libmimalloc-dev:i386
  libgtest-dev:i386 libgmock-dev:i386 libbenchmark-dev:i386
  libcpp-httplib-dev:i386 libxcb1-dev:i386
)

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

if [ "$with_i386" -eq 1 ]; then
  packages+=("${i386_packages[@]}")
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    echo "Adding the i386 architecture"
    "${sudo_cmd[@]}" dpkg --add-architecture i386
  fi
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ ${#download_only[@]} -eq 0 ]; then echo "Installing: ${missing[*]}"; else echo "Fetching: ${missing[*]}"; fi
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${download_only[@]}" "${missing[@]}"
