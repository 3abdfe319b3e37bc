#!/usr/bin/env bash
# Builds the tree and runs the program's main job: a batch export of the sample project into
# <build dir>/sample-export ("iOS" and "Android" inside it).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh
build="$(cd "${BUILD_DIR:-build}" && pwd)"
mkdir -p "$build/sample-folders"
# The project's path in the job is taken relative to the current folder (the tree's top).
printf '{"operation": "export", "sourceProject": "resources/sample/HarbourGuide.plinth", "targetPath": "%s/sample-export"}\n' \
  "$build" > "$build/sample-job.json"
# The program's own folders (user defaults, logs) stay inside the build folder.
PLINTH_FOLDERS_ROOT="$build/sample-folders" "$build/src/plinthwork" --batch-json "$build/sample-job.json"
