#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds the release build and runs the program on the built-in demo content.
set -euo pipefail
cd "$(dirname "$0")"
source .ci/common.sh

glynt_install_packages

BUILD=build/release
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DGLYNT_TESTS=OFF >/dev/null
cmake --build "$BUILD" -j "$(glynt_jobs)"

# The network stays on this machine: the game binds to loopback and broadcasts only there.
export GLYNT_BIND_ADDRESS="${GLYNT_BIND_ADDRESS:-127.0.0.1}"
export GLYNT_BROADCAST_ADDRESS="${GLYNT_BROADCAST_ADDRESS:-127.255.255.255}"

if [ -x "$BUILD/glynt" ]; then
    # Without words of its own the game starts on the demo level.
    if [ $# -eq 0 ]; then
        set -- Depot
    fi
    exec "$BUILD/glynt" "$@"
fi
# The program's entry point is not built yet: run what exists, the engine's benchmarks.
echo "The game itself is not built yet; running the engine benchmarks instead."
exec "$BUILD/bench/glynt_bench" --benchmark_min_time=0.05 "$@"
