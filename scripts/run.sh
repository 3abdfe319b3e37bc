#!/usr/bin/env bash
# Builds the program alone (no tests, no benchmarks: what `scripts/install-deps.sh --run` installs is
# enough) and runs its main job: a batch export of the sample project into <build dir>/sample-export
# ("iOS" and "Android" inside it).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-Release} \
  -DPLINTH_WERROR=${PLINTH_WERROR:-OFF} -DPLINTH_PCH=${PLINTH_PCH:-ON} -DPLINTH_UNITY=${PLINTH_UNITY:-ON} \
  -DPLINTH_BUILD_TESTS=OFF -DPLINTH_BUILD_BENCH=OFF >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)" --target plinthwork
build="$(cd "$BUILD_DIR" && pwd)"
mkdir -p "$build/sample-folders"
# The project's path in the job is taken relative to the current folder (the tree's top).
printf '{"operation": "export", "sourceProject": "resources/sample/HarbourGuide.plinth", "targetPath": "%s/sample-export"}\n' \
  "$build" > "$build/sample-job.json"
# The program's own folders (user defaults, logs) stay inside the build folder.
PLINTH_FOLDERS_ROOT="$build/sample-folders" "$build/src/plinthwork" --batch-json "$build/sample-job.json"
