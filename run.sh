#!/usr/bin/env bash
# Installs what is missing, builds, and runs `vistrel` with the given arguments.
# Without arguments it streams the bundled sample scene through `vistrel info`.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-deps.sh >&2
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVISTREL_CORE_ONLY=OFF -DVISTREL_SANITIZE=OFF >&2
cmake --build build -j "$(nproc)" >&2

if [ $# -eq 0 ]; then
  sample=examples/sample.3dp
  echo "No arguments: streaming the sample scene $sample" >&2
  exec build/src/app/vistrel info "$sample" --chunk 512
fi
exec build/src/app/vistrel "$@"
