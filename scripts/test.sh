#!/usr/bin/env bash
# Installs what the project needs, builds everything and runs all tests:
# the unit, widget and end-to-end tests of the main build, then the fuzz
# targets of a clang build for a fixed number of runs each.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
export LANG=C.UTF-8 LC_ALL=C.UTF-8
jobs=$(nproc)

cmake -S . -B build -G Ninja -DRAVK_TESTS=ON -DRAVK_BENCH=ON
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DRAVK_TESTS=OFF -DRAVK_FUZZ=ON
cmake --build build-fuzz -j"$jobs" --target fuzzers
ctest --test-dir build-fuzz --output-on-failure -j"$jobs"
