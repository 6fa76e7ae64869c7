#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each one for a short time (seconds per
# target: $1, default 20) on the committed corpus in fuzz/corpus/<target>. New inputs the
# fuzzer finds go to a scratch folder, so the committed corpus stays as it is; a crash
# leaves its input in build-fuzz/findings and fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-20}"

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVISTREL_FUZZ=ON >/dev/null
cmake --build build-fuzz -j "$(nproc)" --target stream_fuzz scene_parser_fuzz wlm_decoder_fuzz

mkdir -p build-fuzz/findings
for target in stream scene_parser wlm_decoder; do
  scratch="$(mktemp -d)"
  echo "fuzzing ${target}_fuzz for ${seconds} s"
  ASAN_OPTIONS=detect_leaks=1 "build-fuzz/fuzz/${target}_fuzz" -max_total_time="$seconds" -rss_limit_mb=4096 \
    -artifact_prefix=build-fuzz/findings/ -print_final_stats=0 "$scratch" "fuzz/corpus/$target" 2>&1 | tail -n 3
  rm -rf "$scratch"
done
