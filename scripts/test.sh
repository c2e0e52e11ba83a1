#!/usr/bin/env bash
# Installs what the project needs, checks the layout of the C++ sources,
# builds everything with warnings as errors and runs all tests: the unit,
# widget and end-to-end tests of the main build, then the fuzz targets of a
# clang build, each for a fixed number of runs shared by its workers.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
export LANG=C.UTF-8 LC_ALL=C.UTF-8
jobs=$(nproc)

# Every tracked C++ file as the tree's .clang-format lays it out.
git ls-files -z -- '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror

cmake -S . -B build -G Ninja -DRAVK_TESTS=ON -DRAVK_BENCH=ON -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DRAVK_TESTS=OFF -DRAVK_FUZZ=ON \
  -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
cmake --build build-fuzz -j"$jobs" --target fuzzers
ctest --test-dir build-fuzz --output-on-failure -j"$jobs"
