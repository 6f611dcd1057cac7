#!/usr/bin/env bash
# Builds and runs the benchmarks (not part of the test run). Arguments go to the benchmark programs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
if [[ "$(dpkg-query -W -f='${Status}' libbenchmark-dev 2>/dev/null || true)" != "install ok installed" ]]; then
  [[ $(id -u) -eq 0 ]] && apt-get install -y -qq libbenchmark-dev || sudo apt-get install -y -qq libbenchmark-dev
fi
"$root/scripts/build.sh" "$root/build-bench" -DCMAKE_BUILD_TYPE=Release -DSTATION_BUILD_TESTS=OFF -DSTATION_BUILD_BENCH=ON
for program in "$root"/build-bench/bin/bench_*; do
  [[ -f "$program" && -x "$program" ]] && "$program" "$@"
done
