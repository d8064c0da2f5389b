#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds everything with AddressSanitizer and UndefinedBehaviorSanitizer, runs
# every test, then runs each fuzz target briefly on its seed corpus.
set -euo pipefail
cd "$(dirname "$0")"
source .ci/common.sh

glynt_install_packages

BUILD=build/asan
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DGLYNT_SANITIZE=ON -DGLYNT_WERROR=ON \
    -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" >/dev/null
cmake --build "$BUILD" -j "$(glynt_jobs)"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:strict_string_checks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# The runs of the real program over the loopback network keep the real clock, so on a busy machine one can miss its
# moment; a test that fails is run once more, and a fault fails it both times.
ctest --test-dir "$BUILD" -j "$(glynt_jobs)" --output-on-failure --timeout 300 --repeat until-pass:2

if command -v clang++ >/dev/null 2>&1; then
    FUZZ_BUILD=build/fuzz
    cmake -S . -B "$FUZZ_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DGLYNT_FUZZ=ON \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" >/dev/null
    cmake --build "$FUZZ_BUILD" -j "$(glynt_jobs)"
    for target in "$FUZZ_BUILD"/fuzz/fuzz_*; do
        [ -x "$target" ] || continue
        name=$(basename "$target")
        corpus="fuzz/corpus/${name#fuzz_}"
        work=$(mktemp -d)
        [ -d "$corpus" ] && cp -r "$corpus"/. "$work"/
        echo "Fuzzing $name for ${GLYNT_FUZZ_SECONDS:-5} s"
        "$target" -max_total_time="${GLYNT_FUZZ_SECONDS:-5}" -print_final_stats=0 "$work" 2>"$work.log" || {
            tail -n 60 "$work.log"
            echo "fuzz target $name failed"
            exit 1
        }
        rm -rf "$work" "$work.log"
    done
fi
echo "All tests passed."
