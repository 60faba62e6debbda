#!/usr/bin/env bash
# Zalmo: install what is missing, build, then play or test.
#   ./build.sh play   build and start the game from the folder that holds Data
#   ./build.sh test   build and run every test
#   ./build.sh package  build the Debian package; its full path is the last line printed
set -euo pipefail
cd "$(dirname "$0")"
here=$(pwd)
mode=${1:-play}

packages=(
  cmake g++ make pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-qpa-plugins qt6-wayland qt6-translations-l10n libxcb1-dev libfontconfig-dev
  libfluidsynth-dev
  fonts-liberation fonts-dejavu-core fonts-sjfonts
)
# The whole TimGM6mb: the delivered soundfont is checked against it, and the player's tests
# play notes beyond the tunes' with FluidSynth's default soundfont.
# GNOME's compositor, headless, for the tests on a real desktop's window manager: through
# XWayland and on Wayland alone. llvm: llvm-symbolizer, which names the frames of a sanitizer's
# reports, the fuzzer's too.
test_packages=(xvfb xdotool x11-utils xauth libx11-dev openbox clang libclang-rt-dev llvm
               desktop-file-utils appstream pulseaudio pulseaudio-utils timgm6mb-soundfont
               mutter xwayland dbus-daemon)
package_packages=(build-essential debhelper dpkg-dev lintian)

install_missing() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" = 0 ] || sudo=sudo
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

jobs=$(nproc 2>/dev/null || echo 2)

# The program on a real X server, one test at a time. A busy machine can starve an X round
# trip, so a failed real-screen test gets one more try; one that passes only then is named at
# the end, where it is not lost among the passes.
run_e2e() {
  local log
  log=$(mktemp)
  ctest --test-dir "$1" --output-on-failure -L e2e --repeat until-pass:2 | tee "$log"
  local retried
  retried=$(sed -nE '/\*\*\*Skipped/d; s/^.*Test +#[0-9]+: ([^ ]+) .*\*\*\*.*$/\1/p' "$log" |
            sort -u)
  rm -f "$log"
  if [ -n "$retried" ]; then
    echo "RETRIED: these real-screen tests failed once and passed only on their second try:"
    printf '  %s\n' $retried
  fi
}

# Builds the .deb the Debian way (dpkg-buildpackage, debhelper) from a copy of this tree in
# build-package/, checks it with lintian and prints its full path as the last line; the rest
# goes to stderr. The package build runs none of the project's tests: the test command does.
build_package() {
  {
    install_missing "${packages[@]}" "${package_packages[@]}"
    local out="$here/build-package"
    rm -rf "$out"
    mkdir -p "$out/zalmo"
    # dpkg-buildpackage writes into the tree it builds and beside it: a copy keeps both here.
    tar -C "$here" --exclude='./build*' --exclude=./.git --exclude='./obj-*' --exclude=./.cache \
      -cf - . | tar -C "$out/zalmo" -xf -
    if command -v ccache >/dev/null; then
      export CMAKE_CXX_COMPILER_LAUNCHER=ccache CCACHE_BASEDIR="$out/zalmo"
    fi
    (cd "$out/zalmo" &&
      DEB_BUILD_OPTIONS="nocheck parallel=$jobs" dpkg-buildpackage -b -us -uc)
    lintian --fail-on error "$out"/zalmo_*.deb
  } >&2
  local deb
  deb=$(ls "$here"/build-package/zalmo_*.deb)
  echo "$deb"
}

case "$mode" in
  play)
    install_missing "${packages[@]}"
    cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DZALMO_WERROR=OFF
    cmake --build build -j"$jobs" --target zalmo
    exec ./build/ui/zalmo
    ;;
  test)
    install_missing "${packages[@]}" "${test_packages[@]}"
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DZALMO_WERROR=ON
    cmake --build build -j"$jobs"
    ctest --test-dir build --output-on-failure -j"$jobs" -LE e2e
    # The package, for the real-screen test of the installed game.
    deb=$(build_package | tail -n1)
    export ZALMO_DEB=$deb
    run_e2e build

    # The unit and window tests again under AddressSanitizer and UndefinedBehaviorSanitizer,
    # built lightly (-O1). The end-to-end tests on an X server ran above; they are left out here.
    # Leaks wholly inside the system's libraries are named in tests/lsan.supp, never ours; its
    # rules need the whole stack of each allocation. The kill test checks what the file system
    # keeps, not memory, and a thousand forks of a sanitized process take minutes: it ran above.
    export LSAN_OPTIONS="suppressions=$here/tests/lsan.supp:print_suppressions=0:fast_unwind_on_malloc=0"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
      -DZALMO_SANITIZE=ON -DBUILD_TESTING=ON -DZALMO_BENCH=OFF -DZALMO_E2E=OFF -DZALMO_WERROR=ON
    cmake --build build-asan -j"$jobs"
    ctest --test-dir build-asan --output-on-failure -j"$jobs" -LE e2e -E "^KilledWriter\\."

    # A short fuzz of every file reader and of play from any saved game (fuzz/README.md).
    CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DZALMO_FUZZ=ON -DZALMO_WITH_UI=OFF -DBUILD_TESTING=OFF -DZALMO_WERROR=ON
    cmake --build build-fuzz -j"$jobs" --target zalmo_fuzz
    fuzz/run.sh build-fuzz/fuzz 20
    ;;
  package)
    build_package
    ;;
  *)
    echo "usage: $0 play|test|package" >&2
    exit 2
    ;;
esac
