#!/usr/bin/env bash
# Installs every Debian package the project needs, and only what is missing.
# This is the one place that lists packages.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config git
  clang libclang-rt-14-dev
  qt6-base-dev qt6-base-dev-tools qt6-webengine-dev qt6-webengine-dev-tools
  qt6-image-formats-plugins libqt6svg6-dev
  libicu-dev libplist-dev libplist-utils
  libarchive-dev libssl-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libcpp-httplib-dev php-cli
  xvfb xauth libxcb1-dev
  chromium tidy
  libjs-jquery libjs-jquery-ui libjs-mootools
  gobjc gnustep-base-runtime libgnustep-base-dev gnustep-make
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
