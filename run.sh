#!/usr/bin/env bash
# Installs what is missing, builds, and runs `vistrel` with the given arguments.
# Without arguments it opens the viewer on the bundled sample scene; where there is no
# display it renders the sample off-screen to a PNG instead and says where it is.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-deps.sh >&2
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVISTREL_CORE_ONLY=OFF -DVISTREL_SANITIZE=OFF >&2
cmake --build build -j "$(nproc)" --target vistrel >&2 # what it runs; ./test.sh builds the rest

vistrel=build/src/app/vistrel
if [ $# -gt 0 ]; then
  exec "$vistrel" "$@"
fi
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$vistrel" view examples/sample.3dp
fi
picture=build/sample.png
echo "No display: rendering the sample scene off-screen instead." >&2
"$vistrel" render examples/sample.3dp -o "$picture" --size 1024x768
echo "The picture is in $picture" >&2
