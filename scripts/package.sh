#!/usr/bin/env bash
# Builds the Debian package with dpkg-buildpackage from a copy of the source tree (the files
# git tracks or would add), so that its outputs, which it writes beside the tree it builds,
# land in OUT_DIR and the working tree is left as it was. The copy is removed afterwards.
# Usage: scripts/package.sh OUT_DIR [dpkg-buildpackage options...]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$1"
out=$(cd "$1" && pwd)
shift
version=$(dpkg-parsechangelog -l "$top/debian/changelog" -S Version)
tree=$out/dos-utilities-$version
rm -rf "$tree"
mkdir "$tree"
# Files deleted but not yet committed are listed and missing: tar passes over them.
git -C "$top" ls-files -z --cached --others --exclude-standard |
  tar -C "$top" --null --files-from=- --ignore-failed-read -cf - 2>/dev/null |
  tar -C "$tree" -xf -
(cd "$tree" && dpkg-buildpackage -us -uc -b "$@")
rm -rf "$tree"
