#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds the release build and runs the program on the built-in demo content.
set -euo pipefail
cd "$(dirname "$0")"
source .ci/common.sh

glynt_install_packages

BUILD=build/release
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DGLYNT_TESTS=OFF >/dev/null
cmake --build "$BUILD" -j "$(glynt_jobs)"

if [ -x "$BUILD/glynt" ]; then
    exec "$BUILD/glynt" "$@"
fi
# The program's entry point is not built yet: run what exists, the engine's benchmarks.
echo "The game itself is not built yet; running the engine benchmarks instead."
exec "$BUILD/bench/glynt_bench" --benchmark_min_time=0.05 "$@"
