#!/usr/bin/env bash
# Builds the tree and runs the program's main job.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh
"${BUILD_DIR:-build}/src/plinthwork" --help
