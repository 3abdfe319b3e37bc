#!/usr/bin/env bash
# Configures and builds the tree in ./build with every core, tests and benchmarks included, compiling
# several sources as one unit (PLINTH_UNITY=OFF compiles each alone).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-Release} \
  -DPLINTH_WERROR=${PLINTH_WERROR:-OFF} -DPLINTH_PCH=${PLINTH_PCH:-ON} -DPLINTH_UNITY=${PLINTH_UNITY:-ON} \
  -DPLINTH_BUILD_TESTS=ON -DPLINTH_BUILD_BENCH=ON >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)"
