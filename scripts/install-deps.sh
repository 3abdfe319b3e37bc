#!/usr/bin/env bash
# Installs every Debian package the tree needs to build, test and run.
# With --run: only what building and running the program needs (scripts/run.sh): no test oracles, no
# benchmarks, no npm.
# Idempotent: packages already present are left alone.
set -euo pipefail

RUN_ONLY=0
case "${1:-}" in
  --run) RUN_ONLY=1 ;;
  "") ;;
  *) echo "usage: $0 [--run]" >&2; exit 64 ;;
esac

# Building and running the program.
PACKAGES=(
  # toolchain (lld links the program and the hundred test and benchmark programs several times faster)
  build-essential cmake ninja-build pkg-config lld
  # Qt 6
  qt6-base-dev qt6-base-dev-tools qt6-declarative-dev libqt6opengl6-dev
  qt6-image-formats-plugins
  libgl-dev
  # drawing and text
  libcairo2-dev libpango1.0-dev fontconfig libfontconfig-dev libpixman-1-dev
  # file formats
  libplist-dev libplist++-dev nlohmann-json3-dev libzip-dev zlib1g-dev
  # movies
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev
  # the plug-in store window: a web view and its page's script bridge
  qt6-webengine-dev qt6-webchannel-dev
  # sound: WAV files and the audio output of playback
  libsndfile1-dev qt6-multimedia-dev
  # the desktop's secret store (Secret Service) behind the keychain item
  qtkeychain-qt6-dev
  # the Android export: its font checker and the commons-lang3 jar it ships to apps that ask for it
  opentype-sanitizer libcommons-lang3-java
  # fonts for deterministic rendering
  fonts-open-sans fonts-roboto fonts-dejavu-core fonts-liberation2
)

# Building and running the tests and benchmarks besides.
TEST_PACKAGES=(
  git ccache
  libplist-utils libpng-dev libjpeg-dev libxml2-utils libxml2-dev
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev python3
  # the tests' local HTTP server
  libcpp-httplib-dev
  # the keychain test on a real Secret Service: a private session bus, a keyring daemon, its client
  dbus gnome-keyring libsecret-tools
  libjpeg-turbo-progs
  # movie fixtures are made, and written audio is checked, at test time
  ffmpeg
  # reference rasteriser for the SVG import tests
  librsvg2-bin
  # generated-code oracles: C syntax checks against our SDK stubs, Java compiles against our stubs
  clang default-jdk-headless
  # generated Tizen C: syntax checks (clang and gcc) against the EFL headers
  gcc libefl-all-dev
  # generated canvas JavaScript: syntax checks; the Xcode project parser of the tests runs on it
  nodejs
  # generated Android manifests and resources: packaged by aapt against the framework's resources
  aapt android-framework-res
)

if [ "$RUN_ONLY" -eq 0 ]; then
  PACKAGES+=("${TEST_PACKAGES[@]}")
  # npm installs the Xcode project parser below. A Node.js from elsewhere that brings its own npm
  # conflicts with Debian's npm package, so the package is only asked for when no npm is there.
  if ! command -v npm >/dev/null 2>&1; then
    PACKAGES+=(npm)
  fi
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
else
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The tests' npm oracles at the versions pinned by their committed lockfiles, each installed into its own
# node_modules (ignored by git): the Xcode project parser (package "xcode") and the web-code parsers
# (acorn, acorn-jsx, css-tree). Tests never download anything; they fail with a hint to run this script
# when one is missing.
if [ "$RUN_ONLY" -eq 1 ]; then
  exit 0
fi
cd "$(dirname "$0")/.."
for parser in tests/support/xcode-parser tests/support/web-oracle; do
  stamp="$parser/node_modules/.installed-lockfile"
  if ! cmp -s "$parser/package-lock.json" "$stamp" 2>/dev/null; then
    npm ci --prefix "$parser" --no-audit --no-fund --loglevel=error
    cp "$parser/package-lock.json" "$stamp"
  fi
done
