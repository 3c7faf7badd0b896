#!/usr/bin/env bash
# Runs each program's benchmark against its peers, then the benchmarks of the cores that a
# build with -DBENCHMARKS=ON made. Usage: scripts/bench.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
top=$(cd "$(dirname "$0")/.." && pwd)
for program in compressor list-runner label-printer; do
  echo "=== $program ==="
  "$top/$program/bench/bench.sh" "$build"
done
for benchmark in "$build"/bin/*_benchmark; do
  [ -x "$benchmark" ] || continue
  echo "=== $(basename "$benchmark") ==="
  "$benchmark"
done
