#!/usr/bin/env bash
# Installs what the project needs, builds everything and runs all tests.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
export LANG=C.UTF-8 LC_ALL=C.UTF-8
cmake -S . -B build -G Ninja -DRAVK_TESTS=ON -DRAVK_FUZZ=ON -DRAVK_BENCH=ON
cmake --build build -j"$(nproc)"
ctest --test-dir build --output-on-failure -j"$(nproc)"
