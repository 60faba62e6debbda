#!/usr/bin/env bash
# Zalmo: install what is missing, build, then play or test.
#   ./build.sh play   build and start the game from the folder that holds Data
#   ./build.sh test   build and run every test
set -euo pipefail
cd "$(dirname "$0")"
here=$(pwd)
mode=${1:-play}

packages=(
  cmake g++ make pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-qpa-plugins qt6-translations-l10n
  libfluidsynth-dev timgm6mb-soundfont
  fonts-liberation fonts-dejavu-core fonts-sjfonts
)
test_packages=(xvfb xdotool x11-utils xauth libx11-dev clang libclang-rt-14-dev
               pulseaudio pulseaudio-utils)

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

case "$mode" in
  play)
    install_missing "${packages[@]}"
    cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
    cmake --build build -j"$jobs" --target zalmo
    exec ./build/ui/zalmo
    ;;
  test)
    install_missing "${packages[@]}" "${test_packages[@]}"
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON
    cmake --build build -j"$jobs"
    ctest --test-dir build --output-on-failure -j"$jobs" -LE e2e
    # The program on a real X server, one test at a time; a busy machine can starve an X
    # round trip, so a failed real-screen test gets one more try (both tries are printed).
    ctest --test-dir build --output-on-failure -L e2e --repeat until-pass:2

    # The unit and window tests again under AddressSanitizer and UndefinedBehaviorSanitizer,
    # built lightly (-O1). The end-to-end tests on an X server ran above; they are left out here.
    # Leaks inside the system's libraries are named in tests/lsan.supp, never ours.
    export LSAN_OPTIONS="suppressions=$here/tests/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
      -DZALMO_SANITIZE=ON -DBUILD_TESTING=ON -DZALMO_BENCH=OFF -DZALMO_E2E=OFF
    cmake --build build-asan -j"$jobs"
    ctest --test-dir build-asan --output-on-failure -j"$jobs" -LE e2e

    # A short fuzz of every file reader and of play from any saved game (fuzz/README.md).
    CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DZALMO_FUZZ=ON -DZALMO_WITH_UI=OFF -DBUILD_TESTING=OFF
    cmake --build build-fuzz -j"$jobs" --target zalmo_fuzz
    fuzz/run.sh build-fuzz/fuzz 20
    ;;
  *)
    echo "usage: $0 play|test" >&2
    exit 2
    ;;
esac
