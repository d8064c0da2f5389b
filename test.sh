#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds everything once with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer (the engine also carries libFuzzer's coverage instrumentation, so the one build serves
# the tests and the fuzz targets), runs every test executable whole and shuffled, then runs each fuzz target
# briefly on its seed corpus. Each step says how long it took.
set -euo pipefail
cd "$(dirname "$0")"
source .ci/common.sh

glynt_step "Packages" glynt_install_packages

BUILD=build/asan
# A build folder configured with another compiler is started afresh.
if [ -f "$BUILD/CMakeCache.txt" ] && ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++' "$BUILD/CMakeCache.txt"; then
    rm -rf "$BUILD"
fi
glynt_step "Configure" cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DGLYNT_SANITIZE=ON -DGLYNT_FUZZ=ON \
    -DGLYNT_WERROR=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
    >/dev/null
glynt_step "Build" cmake --build "$BUILD" -j "$(glynt_jobs)"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:strict_string_checks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# Each executable runs whole in shards, its tests shuffled (tests/CMakeLists.txt); a test that fails fails the run.
glynt_step "Tests" ctest --test-dir "$BUILD" -j "$(glynt_jobs)" --output-on-failure

glynt_step "Fuzzing" glynt_fuzz_all "$BUILD/fuzz" "${GLYNT_FUZZ_SECONDS:-5}"

glynt_steps_summary
echo "All tests passed."
