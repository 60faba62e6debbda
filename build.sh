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
# reports, the fuzzer's too. KDE's KWin on X, with its Breeze frames, for the windows' tests
# under a third window manager. e2fsprogs: chattr, for a best-results table that even root cannot
# write (not in a minimal Debian 13).
test_packages=(xvfb xdotool x11-utils xauth libx11-dev openbox clang libclang-rt-dev llvm
               desktop-file-utils appstream pulseaudio pulseaudio-utils timgm6mb-soundfont
               mutter xwayland dbus-daemon kwin-x11 kwin-style-breeze e2fsprogs)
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

# CMake and CTest take their parallelism from these; a caller may set them lower.
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc 2>/dev/null || echo 2)}
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$CMAKE_BUILD_PARALLEL_LEVEL}
jobs=$CMAKE_BUILD_PARALLEL_LEVEL

# The test command's stages, one row each: "stage|tests|failed|retried|skipped|note".
summary=()
failed_any=0

record() {
  summary+=("$1|$2|$3|$4|$5|${6:-}")
  if [ "$3" != 0 ] || [ -n "${6:-}" ]; then failed_any=1; fi
}

# Counts a CTest log's tests by their last result: run, failed, passed only on a later try,
# skipped.
ctest_counts() {
  awk '
    / Test +#[0-9]+: / {
      s = $0; sub(/^.* Test +#[0-9]+: +/, "", s); name = s; sub(/ .*/, "", name)
      if (s ~ /Skipped/) r = "skip"; else if (s ~ /\*\*\*|Not Run/) r = "fail"
      else if (s ~ /Passed/) r = "pass"; else next
      if (r == "fail") once[name] = 1
      last[name] = r
    }
    END {
      for (n in last) {
        run++
        if (last[n] == "fail") failed++
        else if (last[n] == "skip") skipped++
        else if (n in once) retried++
      }
      printf "%d|%d|%d|%d\n", run, failed, retried, skipped
    }' "$1"
}

# ctest_stage <stage> <ctest arguments>: runs CTest and records what it ran. No test at all
# is a failure too: a stage that ran nothing would otherwise look clean.
ctest_stage() {
  local stage=$1 log counts run failed retried skipped note=""
  shift
  log=$(mktemp)
  # The status goes by file: a failing command would end this script under set -e.
  { if ctest --output-on-failure "$@"; then s=0; else s=$?; fi
    echo "ctest exit status $s" >"$log.status"; } 2>&1 | tee "$log"
  counts=$(ctest_counts "$log")
  IFS='|' read -r run failed retried skipped <<<"$counts"
  if [ "$run" = 0 ]; then
    note="no test ran"
  elif [ "$failed" = 0 ] && ! grep -q 'status 0$' "$log.status"; then
    note=$(cat "$log.status")
  fi
  rm -f "$log" "$log.status"
  record "$stage" "$run" "$failed" "$retried" "$skipped" "$note"
}

# not_run <stage> <why>
not_run() { record "$1" - - - - "not run: $2"; }

print_summary() {
  echo
  echo "Summary of ./build.sh test"
  printf '%-24s %6s %7s %8s %8s  %s\n' stage tests failed retried skipped ""
  local row stage run failed retried skipped note
  for row in "${summary[@]}"; do
    IFS='|' read -r stage run failed retried skipped note <<<"$row"
    printf '%-24s %6s %7s %8s %8s  %s\n' "$stage" "$run" "$failed" "$retried" "$skipped" "$note"
  done
  if ((failed_any)); then echo "FAILED: see the rows above."; else echo "All stages passed."; fi
}

# Builds the .deb the Debian way (dpkg-buildpackage, debhelper) from a copy of this tree in
# build-package/, checks it with lintian and prints its full path as the last line; the rest
# goes to stderr. The package build runs none of the project's tests: the test command does.
build_package() {
  # Each step checked here: the test command calls this where a failure must not end it.
  local out="$here/build-package"
  {
    install_missing "${packages[@]}" "${package_packages[@]}" &&
      rm -rf "$out" && mkdir -p "$out/zalmo" &&
      # dpkg-buildpackage writes into the tree it builds and beside it: a copy keeps both here.
      tar -C "$here" --exclude='./build*' --exclude=./.git --exclude='./obj-*' \
        --exclude=./.cache -cf - . | tar -C "$out/zalmo" -xf - &&
      (cd "$out/zalmo" &&
        DEB_BUILD_OPTIONS="nocheck parallel=$jobs" dpkg-buildpackage -b -us -uc) &&
      lintian --fail-on error "$out"/zalmo_*.deb
  } >&2 || return 1
  ls "$out"/zalmo_*.deb
}

case "$mode" in
  play)
    install_missing "${packages[@]}"
    cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DZALMO_WERROR=OFF
    cmake --build build --target zalmo
    exec ./build/ui/zalmo
    ;;
  test)
    install_missing "${packages[@]}" "${test_packages[@]}"
    # Every stage runs whatever an earlier one did, but for those that need its build; the
    # summary at the end names each stage, and the exit status is 1 if anything failed.
    built=0
    if cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON \
         -DZALMO_WERROR=ON && cmake --build build; then
      built=1
      ctest_stage "unit and window tests" --test-dir build -LE e2e
    else
      not_run "unit and window tests" "the build failed"
    fi

    # The package, for the real-screen test of the installed game.
    if deb=$(build_package | tail -n1) && [ -f "$deb" ]; then
      record "Debian package" 1 0 - - ""
      export ZALMO_DEB=$deb
    else
      record "Debian package" 1 1 - - ""
    fi

    # The program on a real X server, one test at a time. A busy machine can starve an X round
    # trip, so a failed real-screen test gets one more try; the summary counts those.
    if ((built)); then
      ctest_stage "real-screen tests" --test-dir build -L e2e --repeat until-pass:2
    else
      not_run "real-screen tests" "the build failed"
    fi

    # The unit and window tests again under AddressSanitizer and UndefinedBehaviorSanitizer,
    # built lightly (-O1). Leaks wholly inside the system's libraries are named in
    # tests/lsan.supp, never ours; its rules need the whole stack of each allocation. The kill
    # test checks what the file system keeps, not memory, and a thousand forks of a sanitized
    # process take minutes: it ran above.
    export LSAN_OPTIONS="suppressions=$here/tests/lsan.supp:print_suppressions=0:fast_unwind_on_malloc=0"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    if cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
         -DZALMO_SANITIZE=ON -DBUILD_TESTING=ON -DZALMO_BENCH=OFF -DZALMO_E2E=OFF \
         -DZALMO_WERROR=ON && cmake --build build-asan; then
      ctest_stage "sanitizers" --test-dir build-asan -LE e2e -E "^KilledWriter\\."
    else
      not_run "sanitizers" "the build failed"
    fi

    # A short fuzz of every file reader and of play from any saved game (fuzz/README.md).
    if CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
         -DZALMO_FUZZ=ON -DZALMO_WITH_UI=OFF -DBUILD_TESTING=OFF -DZALMO_WERROR=ON &&
       cmake --build build-fuzz --target zalmo_fuzz; then
      log=$(mktemp)
      { if fuzz/run.sh build-fuzz/fuzz 20; then s=0; else s=$?; fi
        echo "fuzz/run.sh exit status $s" >"$log.status"; } 2>&1 | tee "$log"
      note=""
      grep -q 'status 0$' "$log.status" || note=$(cat "$log.status")
      record "fuzz" "$(grep -cE '^fuzz_[a-z_]+: ' "$log")" \
        "$(grep -cE '^fuzz_[a-z_]+: FAILED' "$log")" - - "$note"
      rm -f "$log" "$log.status"
    else
      not_run "fuzz" "the build failed"
    fi

    print_summary
    exit "$failed_any"
    ;;
  package)
    build_package
    ;;
  *)
    echo "usage: $0 play|test|package" >&2
    exit 2
    ;;
esac
