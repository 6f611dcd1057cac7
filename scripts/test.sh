#!/usr/bin/env bash
# The whole test suite: installs what is missing, builds with the address and undefined-behaviour
# sanitizers, and runs every test through CTest. Extra arguments go to ctest (e.g. -L unit).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$root/build-tests" -DCMAKE_BUILD_TYPE=Debug -DSTATION_SANITIZE=ON -DSTATION_BUILD_TESTS=ON
cd "$root/build-tests"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
ctest --output-on-failure --parallel "$(nproc)" --timeout 600 "$@"
