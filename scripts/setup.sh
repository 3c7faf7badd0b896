#!/usr/bin/env bash
# Installs the Debian packages the build, the tests, the demo, the benchmarks and the Debian
# package need, only those that are missing. The print-queue tests start a scheduler of their
# own (cupsd) inside their scratch folders; nothing here configures or starts the system's.
set -euo pipefail
packages=(
  build-essential cmake ninja-build clang libclang-rt-14-dev clang-format
  libgtest-dev libgmock-dev libbenchmark-dev libncurses-dev
  dosfstools mtools tmux ncompress gzip gawk hyperfine
  dpkg-dev debhelper lintian devscripts git
  file groff-base man-db bash-completion shared-mime-info libglib2.0-bin
  libcairo2-dev libpng-dev fonts-dejavu-core poppler-utils
  libxml2-dev glabels-data
  libcups2-dev cups-daemon cups-client cups-common cups-core-drivers cups-filters printer-driver-cups-pdf ghostscript
  libdsk4-dev libdsk-utils zlib1g-dev libzip-dev zip unzip fdisk nettle-dev
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
