#!/usr/bin/env bash
# Installs what is missing, builds, and runs the demo: pallux-sim's DVR on
# loopback and pallux connected to it. With a display the client opens its
# window; without one it runs headless through a scripted tour and writes a
# screenshot of each step.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
"$root/scripts/install-deps.sh"

cmake -S "$root" -B "$root/out/release" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build "$root/out/release" -j"$(nproc)"
bin="$root/out/release/bin"

if [[ -x "$root/scripts/demo-run.sh" ]]; then
  exec "$root/scripts/demo-run.sh" "$bin"
fi
echo
echo "Built: $(ls "$bin" | tr '\n' ' ')"
echo "The demo will start pallux-sim's DVR on loopback (pallux-sim --dvr 9000) and"
echo "pallux connected to it (pallux 127.0.0.1,9000,admin,admin); the recorder"
echo "simulator and the live view are not built yet, so there is nothing to run."
