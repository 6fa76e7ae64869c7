#!/usr/bin/env bash
# Builds the benchmarks in Release and runs them, each printing its figure beside the
# peer it is compared with. Installs what is missing first, peers included (OpenJPEG's
# tools, meshoptimizer, f3d with Xvfb for its off-screen run, Assimp's command, Embree 3 and
# POV-Ray for the raytracer). Not part of CI.
#   ./bench.sh              every benchmark
#   ./bench.sh wlm_bench    only the ones named
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-deps.sh
peers=(libopenjp2-tools libmeshoptimizer-dev f3d xvfb xauth assimp-utils libembree-dev povray)
missing=()
for package in "${peers[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""; [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVISTREL_CORE_ONLY=OFF -DVISTREL_SANITIZE=OFF
cmake --build build-bench -j "$(nproc)"

benches=("$@")
if [ ${#benches[@]} -eq 0 ]; then
  mapfile -t benches < <(find build-bench/bench -maxdepth 2 -type f -executable -name '*_bench' -printf '%f\n' | sort)
fi
for name in "${benches[@]}"; do
  binary=$(find build-bench/bench -maxdepth 2 -type f -name "$name" | head -n 1)
  [ -n "$binary" ] || { echo "no benchmark named $name" >&2; exit 1; }
  echo "== $name"
  "$binary"
done
