#!/usr/bin/env bash
# Installs what the tool needs, builds it, installs the platform layer
# (settings defaults, policy makefiles and base policy, default catalogue,
# /opt/Vantoril) and starts the application. Needs root; without a display
# it starts under a virtual X server (xvfb-run), where nobody sees it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
export LANG=C.UTF-8 LC_ALL=C.UTF-8

cmake -S . -B build-run -G Ninja -DCMAKE_BUILD_TYPE=Release -DRAVK_TESTS=OFF
cmake --build build-run -j"$(nproc)"
cmake --install build-run

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "run.sh: no display; starting under xvfb-run" >&2
  exec xvfb-run -a vantoril "$@"
fi
exec vantoril "$@"
