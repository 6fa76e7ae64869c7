#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test, with gcc and again with
# clang (each compiler finds faults the other misses; warnings fail both); then builds the
# Qt-free, GL-free code with the address and undefined-behaviour sanitizers and runs its
# tests again (label `core`), the tests of the code that runs on several threads once
# more under the thread sanitizer, and every fuzz target for a short time on its corpus.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-deps.sh

jobs=$(nproc)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVISTREL_CORE_ONLY=OFF -DVISTREL_SANITIZE=OFF
cmake --build build -j "$jobs"
QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure -j "$jobs" --timeout 300

CC=clang CXX=clang++ cmake -S . -B build-clang -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVISTREL_CORE_ONLY=OFF \
  -DVISTREL_SANITIZE=OFF
cmake --build build-clang -j "$jobs"
QT_QPA_PLATFORM=offscreen ctest --test-dir build-clang --output-on-failure -j "$jobs" --timeout 300

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVISTREL_SANITIZE=ON
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan -L core --output-on-failure -j "$jobs" --timeout 600

cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVISTREL_THREAD_SANITIZE=ON
cmake --build build-tsan -j "$jobs" --target refine_tests download_tests raytrace_tests authoring_tests
# The label `threads`: the suites cmake/VistrelTargets.cmake lists as running on several threads.
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build-tsan -L threads --output-on-failure -j "$jobs" --timeout 600

scripts/run-fuzzers.sh 20
