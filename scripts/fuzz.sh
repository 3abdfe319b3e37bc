#!/usr/bin/env bash
# Fuzzes the readers of outside data (fuzz/<target>.cpp).
#
#   scripts/fuzz.sh [seconds per target, default 60] [target…]
#       Builds the targets in build-fuzz (clang with libFuzzer, AddressSanitizer and
#       UndefinedBehaviorSanitizer), writes the seeds (made by the project's own writers, plus the
#       hostile inputs of tests/fixtures/hostile) and runs every target (or the ones named) for the
#       given time, JOBS (default 2) at a time. The corpus each run grows stays in
#       build-fuzz/corpus/<target> for the next run; a finding leaves its input in
#       build-fuzz/findings/<target>/ and fails the script. Prints executions and coverage per target.
#
#   scripts/fuzz.sh --coverage [target…]
#       Line coverage of the readers' own sources by the corpora (llvm-cov), from replayers built with
#       coverage mapping in build-fuzz-coverage.
#
# JOBS, FUZZ_DIR (build-fuzz) and COVERAGE_DIR (build-fuzz-coverage) may be set in the environment;
# RUNS=N stops each target after N executions (or its time, whichever comes first); FORK=N runs each
# target as N libFuzzer workers on its one corpus (-fork=N; executions are summed over the workers, and a
# finding ends the target's run), so JOBS × FORK processes fuzz at once.
# Needs clang with its runtime libraries (Debian: clang, libclang-rt-14-dev) and, for --coverage,
# llvm-14; the normal build and the tests need none of these.
set -euo pipefail
cd "$(dirname "$0")/.."
SOURCE=$(pwd)
JOBS=${JOBS:-2}
FUZZ_DIR=${FUZZ_DIR:-build-fuzz}
COVERAGE_DIR=${COVERAGE_DIR:-build-fuzz-coverage}
LLVM_SUFFIX=${LLVM_SUFFIX:--14}

# The sources each target reads with (for the coverage report); a name ending in "/" stands for the
# folder's files.
declare -A READER_SOURCES=(
  [plist]="src/platform/foundation/ZWPropertyList.cpp"
  [openstep_plist]="src/platform/foundation/ZWOpenStepPropertyList.cpp"
  [batch_job]="src/app/QBTBatchMode.cpp"
  [drawn_layer_archive]="src/layerengine/layers/VivuTextLayer.cpp src/layerengine/layers/VivuShapeLayer.cpp src/layerengine/layers/VivuCanvasScriptLayer.cpp src/layerengine/layers/VivuAdjustmentLayer.cpp src/render/nodes/VivuTextNode.cpp"
  [project_package]="src/project/QBTDocument.cpp src/project/QBTDocumentPackage.cpp src/project/QBTDocumentPackageSupport.cpp src/layerengine/archive/VivuKeyedUnarchiver.cpp"
  [keyed_archive]="src/platform/foundation/ZWKeyedUnarchiver.cpp src/layerengine/archive/VivuKeyedUnarchiver.cpp"
  [side_files]="src/layerengine/archive/VivuKeyedUnarchiver.cpp src/platform/foundation/ZWPathConfinement.cpp"
  [path_confinement]="src/platform/foundation/ZWPathConfinement.cpp"
  [pixel_buffer]="src/platform/vendril/KMPixelBufferIO.cpp"
  [image]="src/platform/vendril/KMPixelBufferIO.cpp"
  [svg]="src/render/shapes/ZWSVGDocument.cpp src/render/shapes/ZWSVGStyleSheet.cpp src/render/shapes/ZWSVGPath.cpp src/render/shapes/ZWSVGValueReader.cpp src/render/shapes/ZWSVGToShapesTranslator.cpp src/render/shapes/ZWSVGElement.cpp"
  [effect_tree]="src/platform/torvixm/GlyvexTorvixFormat.cpp"
  [json]="src/platform/foundation/ZWJSON.cpp"
  [shapes]="src/render/shapes/ZWStyledShape.cpp src/render/shapes/ZWStyledRect.cpp src/render/shapes/ZWStyledOval.cpp src/platform/brevane/ZWCurveList.cpp"
  [format]="src/platform/foundation/ZWStringFormat.cpp"
  [zip]="src/platform/foundation/ZWUnzip.cpp"
  [export_archive]="src/platform/foundation/ZWUnzip.cpp src/codegen/QBTAppExporter.cpp"
  [element_archive]="src/platform/foundation/ZWKeyedUnarchiver.cpp src/layerengine/archive/VivuKeyedUnarchiver.cpp src/elements/"
  [project_archive]="src/platform/foundation/ZWKeyedUnarchiver.cpp src/layerengine/archive/VivuKeyedUnarchiver.cpp src/project/ src/screens/"
  [movie]="src/render/nodes/VivuMovieFile.cpp src/render/nodes/VivuFFmpegSupport.cpp src/media/QBTVideoImporter.cpp src/media/QBTMovieConverter.cpp"
  [sound_file]="src/platform/foundation/ZWWAVFile.cpp src/render/nodes/VivuMovieFile.cpp src/render/nodes/VivuFFmpegSupport.cpp src/media/ConvertWAVFileToAAC.cpp src/media/QBTAACStreamWriter.cpp"
  [image_source]="src/render/nodes/VivuImageSourceNode.cpp src/platform/vendril/KMPixelBufferIO.cpp"
  [script_sandbox]="src/project/QBTScriptFileAccess.cpp src/platform/brevanejs/ZWJSBridge_KMSurface.cpp src/platform/brevanejs/ZWJSBridge_KMShader.cpp src/platform/brevanejs/ZWJSBridge_KMAccumulator.cpp"
)

# The hostile inputs a target starts from: tests/fixtures/hostile/<target>, or the folders named here.
declare -A HOSTILE_FOLDER=(
  [export_archive]="zip"
  [element_archive]="element_archive containers"
)

all_targets() {
  for f in fuzz/*.cpp; do
    name=$(basename "$f" .cpp)
    [ "$name" = seeds ] || echo "$name"
  done
}

if ! echo 'int main(){}' | clang -x c - -fsanitize=fuzzer-no-link -o /dev/null 2>/dev/null; then
  echo "fuzz.sh: clang cannot build fuzz targets here; install clang and libclang-rt-14-dev" >&2
  exit 1
fi

configure() { # <dir> <extra cmake arguments…>
  local dir=$1
  shift
  CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
}

# Line coverage of the readers' own sources by each corpus (llvm-cov), from replayers built with
# coverage mapping and without sanitizers (whose checks would count as code never run).
coverage() {
  local targets=("$@")
  [ ${#targets[@]} -gt 0 ] || mapfile -t targets < <(all_targets)
  configure "$COVERAGE_DIR" -DPLINTH_BUILD_BENCH=OFF \
    -DCMAKE_C_FLAGS="-fprofile-instr-generate -fcoverage-mapping" \
    -DCMAKE_CXX_FLAGS="-fprofile-instr-generate -fcoverage-mapping" \
    -DCMAKE_EXE_LINKER_FLAGS="-fprofile-instr-generate"
  cmake --build "$COVERAGE_DIR" -j"$JOBS" --target $(printf 'replay_%s ' "${targets[@]}") >/dev/null
  printf '%-18s %8s %8s %7s  %s\n' target lines missed cover sources
  for t in "${targets[@]}"; do
    local profiles="$COVERAGE_DIR/profiles/$t"
    if [ ! -d "$FUZZ_DIR/corpus/$t" ]; then
      echo "$t: not fuzzed yet (run scripts/fuzz.sh first)"
      continue
    fi
    rm -rf "$profiles"
    mkdir -p "$profiles"
    find "$FUZZ_DIR/corpus/$t" -type f -print0 |
      LLVM_PROFILE_FILE="$profiles/%p.profraw" xargs -0 -n 100 "$COVERAGE_DIR/fuzz/replay_$t" >/dev/null 2>&1 || true
    llvm-profdata$LLVM_SUFFIX merge -sparse "$profiles"/*.profraw -o "$profiles/merged.profdata"
    # The report names files as the compiler was given them (relative to the build folder): the
    # reader's sources are picked out of it by the end of their names, folders by their place in it.
    llvm-cov$LLVM_SUFFIX report "$COVERAGE_DIR/fuzz/replay_$t" -instr-profile="$profiles/merged.profdata" |
      awk -v target="$t" -v sources="${READER_SOURCES[$t]:-}" \
      'BEGIN { n = split(sources, wanted, " ") }
       NF > 10 { for (i = 1; i <= n; ++i)
                   if ($1 == wanted[i] || substr($1, length($1) - length(wanted[i])) == "/" wanted[i] ||
                       (wanted[i] ~ /\/$/ && index($1, "/" wanted[i]) > 0 && index(substr($1, index($1, "/" wanted[i]) + 1 + length(wanted[i])), "/") == 0)) {
                     lines += $(NF-5); missed += $(NF-4); break } }
       END { cover = lines > 0 ? sprintf("%.1f%%", 100 * (lines - missed) / lines) : "-"
             printf "%-18s %8d %8d %7s  %s\n", target, lines, missed, cover, sources }'
  done
}

if [ "${1:-}" = "--coverage" ]; then
  shift
  coverage "$@"
  exit 0
fi

SECONDS_PER_TARGET=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || mapfile -t targets < <(all_targets)

configure "$FUZZ_DIR" -DPLINTH_FUZZ=ON -DPLINTH_BUILD_TESTS=OFF -DPLINTH_BUILD_BENCH=OFF
cmake --build "$FUZZ_DIR" -j"$JOBS" --target fuzz_seeds $(printf 'fuzz_%s ' "${targets[@]}")

# Seeds: the writers' files, then the hostile inputs.
rm -rf "$FUZZ_DIR/seeds"
ASAN_OPTIONS=detect_leaks=0 "$FUZZ_DIR/fuzz/fuzz_seeds" "$FUZZ_DIR/seeds" "$SOURCE"
for t in "${targets[@]}"; do
  mkdir -p "$FUZZ_DIR/seeds/$t" "$FUZZ_DIR/corpus/$t" "$FUZZ_DIR/findings/$t" "$FUZZ_DIR/logs"
  for folder in ${HOSTILE_FOLDER[$t]:-$t}; do
    hostile="tests/fixtures/hostile/$folder"
    if [ -d "$hostile" ]; then
      cp "$hostile"/* "$FUZZ_DIR/seeds/$t/"
    fi
  done
done
# Small movies in the containers and codecs movie layers meet, made by the ffmpeg tool where it is.
if command -v ffmpeg >/dev/null && [ -d "$FUZZ_DIR/seeds/movie" ]; then
  for movie in "mp4 -c:v libx264 -pix_fmt yuv420p" "mov -c:v mjpeg" "webm -c:v libvpx" "avi -c:v mpeg4"; do
    read -r extension codec <<<"$movie"
    # shellcheck disable=SC2086
    ffmpeg -v error -y -f lavfi -i testsrc=size=32x24:rate=5:duration=0.6 -f lavfi -i sine=duration=0.6 \
      -shortest $codec "$FUZZ_DIR/seeds/movie/tiny.$extension" || true
  done
fi

# Small sounds in the formats audio layers meet, made by the ffmpeg tool where it is.
if command -v ffmpeg >/dev/null && [ -d "$FUZZ_DIR/seeds/sound_file" ]; then
  for sound in "wav -c:a pcm_s16le" "u8.wav -c:a pcm_u8" "s24.wav -c:a pcm_s24le" "flac -c:a flac" "aiff -c:a pcm_s16be" "ogg -c:a libvorbis"; do
    read -r extension codec <<<"$sound"
    # shellcheck disable=SC2086
    ffmpeg -v error -y -f lavfi -i sine=sample_rate=8000:duration=0.2 -ac 2 $codec \
      "$FUZZ_DIR/seeds/sound_file/tiny.$extension" || true
  done
fi

# Fonts and font configurations keep caches that the leak check at exit takes for leaks; leaks are
# checked after every input instead (where a target has them on), past the font caches (fuzz/lsan.supp).
export ASAN_OPTIONS="leak_check_at_exit=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export LSAN_OPTIONS="suppressions=$SOURCE/fuzz/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

# Targets make and remove files for every input: on a memory file system that is fifty times faster.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  export TMPDIR=/dev/shm
fi

# Archives can make decoded objects hold one another in a cycle of strong references, which outlives
# the read; leak checks are off for the targets that decode object graphs. They are off as well for
# the targets that make script sandboxes: the script engine frees memory on its own schedule (its
# collector, and sandboxes let go of a second after their graph), so no input frees all it allocated
# and every one would pay a scan of the whole heap, five times its own time. The targets that reach
# tens of thousands of features spend most of their time weighing them for the entropic schedule
# (half of it or more, and nearly all of the start over a grown corpus): they run with the plain
# schedule.
run_one() {
  local t=$1 leaks=1 entropic=1
  case $t in keyed_archive | element_archive | project_archive | image_source | side_files | project_package | script_sandbox) leaks=0 ;; esac
  case $t in keyed_archive | element_archive | project_archive | drawn_layer_archive | project_package | script_sandbox) entropic=0 ;; esac
  local fork=()
  [ "${FORK:-1}" -le 1 ] || fork=(-fork="$FORK" -ignore_crashes=0 -ignore_ooms=0 -ignore_timeouts=0)
  "$FUZZ_DIR/fuzz/fuzz_$t" "${fork[@]}" -entropic=$entropic -detect_leaks=$leaks -max_total_time="$SECONDS_PER_TARGET" -runs="${RUNS:--1}" -print_final_stats=1 -timeout=20 \
    -rss_limit_mb=3072 -max_len=65536 -artifact_prefix="$FUZZ_DIR/findings/$t/" \
    "$FUZZ_DIR/corpus/$t" "$FUZZ_DIR/seeds/$t" >"$FUZZ_DIR/logs/$t.log" 2>&1 || true
}
export -f run_one
export FUZZ_DIR SECONDS_PER_TARGET RUNS FORK
printf '%s\n' "${targets[@]}" | xargs -P "$JOBS" -I{} bash -c 'run_one {}'

status=0
printf '%-18s %14s %8s %8s %8s  %s\n' target executions cov ft corpus result
for t in "${targets[@]}"; do
  log="$FUZZ_DIR/logs/$t.log"
  last=$(grep -E '^#[0-9]+' "$log" | tail -1)
  # Forked runs give no final statistics: their last line counts the executions of every worker.
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1 ||
    echo "$last" | grep -o '^#[0-9]*' | tr -d '#')
  cov=$(echo "$last" | grep -o 'cov: [0-9]*' | grep -o '[0-9]*$')
  ft=$(echo "$last" | grep -o 'ft: [0-9]*' | grep -o '[0-9]*$')
  corpus=$(find "$FUZZ_DIR/corpus/$t" -type f | wc -l)
  findings=$(find "$FUZZ_DIR/findings/$t" -type f | wc -l)
  result=ok
  if [ "$findings" -gt 0 ]; then
    result="FINDINGS ($findings) in $FUZZ_DIR/findings/$t, log $log"
    status=1
  fi
  printf '%-18s %14s %8s %8s %8s  %s\n' "$t" "${execs:-?}" "${cov:-?}" "${ft:-?}" "$corpus" "$result"
done
exit $status
