#!/usr/bin/env bash
# Runs each program's benchmark against its peers. Usage: scripts/bench.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
top=$(cd "$(dirname "$0")/.." && pwd)
for program in compressor list-runner; do
  echo "=== $program ==="
  "$top/$program/bench/bench.sh" "$build"
done
