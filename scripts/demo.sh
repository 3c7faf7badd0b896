#!/usr/bin/env bash
# Runs each program's demo on its embedded samples. Usage: scripts/demo.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
top=$(cd "$(dirname "$0")/.." && pwd)
for program in compressor list-runner label-printer; do
  echo "=== $program ==="
  "$top/$program/demo/demo.sh" "$build"
done
