#!/usr/bin/env bash
# Release check: the README followed by a new user on a fresh minimal Debian, then the package
# installed and started. Run as root on a Debian machine; tests/README.md says what it does.
#
#   tests/release/check.sh [options] 12|13|bookworm|trixie
#     --rev REV      the commit to check (default HEAD: uncommitted changes are not in it)
#     --deb FILE     also install this package (say, the one a Debian 12 check built) in a fresh
#                    root of the release and start it
#     --deb-only     skip the README's commands: only the package given with --deb
#     --jobs N       build and test with N jobs (CMAKE_BUILD_PARALLEL_LEVEL; OMP_NUM_THREADS
#                    too, which nproc honours)
#     --dir DIR      where roots and logs go (default /var/tmp/zalmo-release-check)
#     --keep         keep the roots afterwards
#
# The commit is cloned into the root from a bundle of this repository. Each step
# prints PASS or FAIL; a failed step skips only the steps that need it; the last line is the
# verdict, and the exit status is non-zero unless every step passed.
set -uo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)

usage() { sed -n '5,14p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }
rev=HEAD deb="" deb_only=0 jobs="" dir=/var/tmp/zalmo-release-check keep=0 release=""
while (($#)); do
  case "$1" in
    --deb) deb=$(realpath "$2") || exit 2; shift 2 ;;
    --deb-only) deb_only=1; shift ;;
    --rev) rev=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --dir) dir=$2; shift 2 ;;
    --keep) keep=1; shift ;;
    -*) usage ;;
    *) release=$1; shift ;;
  esac
done
case "$release" in
  12|bookworm) suite=bookworm ;;
  13|trixie) suite=trixie ;;
  *) usage ;;
esac
((deb_only == 0)) || [ -n "$deb" ] || usage
[ -z "$deb" ] || [ -f "$deb" ] || { echo "no such package: $deb" >&2; exit 2; }
[ "$(id -u)" = 0 ] || { echo "run as root: it makes roots with debootstrap and chroot" >&2; exit 2; }

stamp=$(date -u +%Y%m%dT%H%M%SZ)
run=$dir/$suite-$stamp
logs=$run/logs
mkdir -p "$logs"
summary=$logs/summary.txt
# fd 3 is the check's own output, whatever a step's output goes to; Ctrl-C leaves its tee.
exec > >(trap '' INT TERM; exec tee -a "$logs/check.log") 2>&1 3>&1

# --- the archive apt uses here: the first deb source that carries a plain release ------------
# (a suite without "-updates" or "-security"), and the one that carries "-security", if any.
apt_uris() {  # prints "suite-kind uri" for each deb source: kind is main or security
  local f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    sed -nE 's/^deb[[:space:]]+(\[[^]]*\][[:space:]]+)?([^[:space:]]+)[[:space:]]+([^[:space:]]+).*/\3 \2/p' "$f"
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk 'BEGIN { RS = ""; FS = "\n" }
      { types = ""; uris = ""; suites = ""
        for (i = 1; i <= NF; i++) {
          if ($i ~ /^Types:/) types = $i
          if ($i ~ /^URIs:/) uris = $i
          if ($i ~ /^Suites:/) suites = $i
        }
        if (types !~ /[[:space:]]deb([[:space:]]|$)/ || /Enabled:[[:space:]]*no/) next
        sub(/^URIs:[[:space:]]*/, "", uris); split(uris, u, /[[:space:]]+/)
        sub(/^Suites:[[:space:]]*/, "", suites); n = split(suites, s, /[[:space:]]+/)
        for (j = 1; j <= n; j++) print s[j], u[1] }' "$f"
  done
}
mirror=$(apt_uris | awk '$1 !~ /-/ { print $2; exit }')
security=$(apt_uris | awk '$1 ~ /-security$/ { print $2; exit }')
mirror=${mirror:-http://deb.debian.org/debian}

# --- roots, their mounts and what runs in them ----------------------------------------------
mounts=() pids=() roots=()
cleanup() {
  local p m i
  for p in "${pids[@]}"; do kill -- "-$p" 2>/dev/null || kill "$p" 2>/dev/null; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null; done
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
    m=${mounts[i]}
    mountpoint -q "$m" && { umount "$m" 2>/dev/null || umount -l "$m"; }
  done
  for m in "${roots[@]}"; do
    if findmnt -rn -o TARGET | grep -q "^$m/"; then
      echo "left $m in place: something is still mounted below it" >&3
    elif ((keep == 0)); then
      rm -rf --one-file-system "$m"
    fi
  done
}
trap cleanup EXIT
trap 'echo "VERDICT: FAIL on Debian $suite: interrupted; logs in $logs" | tee -a "$summary" >&3
  exit 130' INT TERM

mount_root() {  # the kernel's file systems, as a booted system has them
  local root=$1 m
  # The root a mount point of its own: unshare -m (the tests' private /tmp/.X11-unix for
  # mutter) makes / private, which fails with EINVAL on a directory that is not one.
  mount --bind "$root" "$root"; mounts+=("$root")
  for m in proc sys dev dev/pts dev/shm; do
    mkdir -p "$root/$m"; mount --bind "/$m" "$root/$m"; mounts+=("$root/$m")
  done
  mount -t tmpfs -o mode=755 tmpfs "$root/run"; mounts+=("$root/run")
  install -d -m 1777 "$root/run/lock"
  if [ "$suite" != bookworm ]; then  # Debian 13 boots with /tmp on a tmpfs
    mount -t tmpfs -o mode=1777,size=50%,nr_inodes=1m tmpfs "$root/tmp"; mounts+=("$root/tmp")
  fi
  cp /etc/resolv.conf "$root/etc/resolv.conf"
}

# Runs a command in a root with no locale, HOME=/root and nothing else of ours.
in_root() {
  local root=$1; shift
  env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root TERM=dumb \
    ${jobs:+CMAKE_BUILD_PARALLEL_LEVEL=$jobs OMP_NUM_THREADS=$jobs} \
    ${DISPLAY_NR:+DISPLAY=:$DISPLAY_NR} chroot "$root" "$@"
}

# --- steps -----------------------------------------------------------------------------------
failed=() skipped=()
step() {  # step NAME LOG COMMAND...: runs it, times it, prints PASS or FAIL
  local name=$1 log=$logs/$2 t0=$SECONDS status; shift 2
  echo "== $name (log: $log)"
  "$@" >"$log" 2>&1
  status=$?
  local line
  if ((status == 0)); then
    line=$(printf 'PASS  %-44s %5ss' "$name" $((SECONDS - t0)))
  else
    line=$(printf 'FAIL  %-44s %5ss  exit %s, see %s' "$name" $((SECONDS - t0)) "$status" "$log")
    failed+=("$name")
  fi
  echo "$line" | tee -a "$summary"
  return "$status"
}
skip() {
  printf 'SKIP  %-44s        %s\n' "$1" "$2" | tee -a "$summary"
  skipped+=("$1")
}

# A fresh minimal root with the release's sources, once; each root below is a copy of it.
make_pristine() {
  debootstrap --variant=minbase "$suite" "$pristine" "$mirror" || return
  {
    echo "deb $mirror $suite-updates main"
    [ -z "$security" ] || echo "deb $security $suite-security main"
  } >>"$pristine/etc/apt/sources.list"
  find "$pristine/root" -mindepth 1 -delete  # an empty HOME
  cat "$pristine/etc/apt/sources.list"
}
make_root() { roots+=("$1"); cp -a "$pristine" "$1"; }

# A root of the release with an X server only, so the roots under test get nothing for it.
# Its clients in the other roots reach it through the X server's abstract socket.
start_display() {
  local root=$1 n
  make_root "$root" && mount_root "$root" &&
    in_root "$root" apt-get update &&
    in_root "$root" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends \
      xvfb xdotool x11-utils || return
  for n in $(seq 140 199); do  # a display no X server on this machine (any root) holds
    grep -q "@/tmp/.X11-unix/X$n\$" /proc/net/unix && continue
    [ -e "/tmp/.X11-unix/X$n" ] && continue
    setsid env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin chroot "$root" Xvfb ":$n" -screen 0 1024x768x24 \
      -nolisten tcp >"$logs/xvfb.log" 2>&1 &
    pids+=($!)
    DISPLAY_NR=$n
    local i
    for i in $(seq 100); do  # until it answers, or gives up
      in_root "$root" xdpyinfo >/dev/null 2>&1 && { echo "display :$n"; return 0; }
      kill -0 "${pids[-1]}" 2>/dev/null || break
      sleep 0.2
    done
    kill -- "-${pids[-1]}" 2>/dev/null
  done
  return 1
}

# Before a start: no window of an earlier one is left for wait_window to find.
no_window() {
  ! in_root "$display" xdotool search --onlyvisible --name '^Zalmo$' >/dev/null 2>&1 ||
    { echo "a Zalmo window is already on :$DISPLAY_NR"; return 1; }
}

# wait_window PID SECONDS: until the game's main window (titled Zalmo, at least 800 x 600) is
# mapped, while PID lives.
wait_window() {
  local pid=$1 until=$((SECONDS + $2)) id geom
  while ((SECONDS < until)); do
    for id in $(in_root "$display" xdotool search --onlyvisible --name '^Zalmo$' 2>/dev/null); do
      geom=$(in_root "$display" xdotool getwindowgeometry --shell "$id")
      eval "$(grep -E '^(WIDTH|HEIGHT)=' <<<"$geom")"
      if ((WIDTH >= 800 && HEIGHT >= 600)); then
        echo "window $id: ${WIDTH}x$HEIGHT"
        return 0
      fi
    done
    kill -0 "$pid" 2>/dev/null || { echo "it ended with no window"; return 1; }
    sleep 1
  done
  echo "no window within $2 s"
  return 1
}

# stop_game PID: it ends on SIGTERM within 20 s.
stop_game() {
  local pid=$1 i
  kill -TERM -- "-$pid"
  for i in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || { wait "$pid"; echo "ended on SIGTERM (status $?)"; return 0; }
    sleep 0.2
  done
  echo "still running 20 s after SIGTERM"; kill -KILL -- "-$pid"
  return 1
}

readme_git() {
  in_root "$dev" apt update && in_root "$dev" apt install -y git
}
readme_clone() {
  local sha
  sha=$(git -C "$here" rev-parse "$rev^{commit}") || return
  # A bundle carries refs only: a bare commit id gets one for the bundle's time.
  local ref=refs/heads/release-check-$sha
  git -C "$here" update-ref "$ref" "$sha" &&
    git -C "$here" bundle create "$dev/root/zalmo.bundle" "$ref"
  local made=$?
  git -C "$here" update-ref -d "$ref"
  [ "$made" = 0 ] &&
    in_root "$dev" bash -c "cd && git clone zalmo.bundle zalmo && rm zalmo.bundle &&
      git -C zalmo checkout -q --detach $sha && git -C zalmo log --oneline -1"
}
readme_play() {
  no_window || return
  setsid env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root TERM=dumb \
    ${jobs:+CMAKE_BUILD_PARALLEL_LEVEL=$jobs OMP_NUM_THREADS=$jobs} DISPLAY=":$DISPLAY_NR" \
    chroot "$dev" bash -c 'cd && cd zalmo && ./build.sh play' &
  local pid=$!
  pids+=("$pid")
  wait_window "$pid" 2400 || { kill -KILL -- "-$pid" 2>/dev/null; return 1; }
  stop_game "$pid"
}
readme_test() {
  in_root "$dev" bash -c 'cd ~/zalmo && ./build.sh test'
}
readme_package() {
  in_root "$dev" bash -c 'cd ~/zalmo && ./build.sh package' &&
    cp "$dev"/root/zalmo/build-package/zalmo_*.deb "$logs/"
}
readme_install() {
  in_root "$dev" bash -c 'cd ~/zalmo && apt install -y ./build-package/zalmo_*.deb'
}

# start_installed ROOT: /usr/games/zalmo as a new user with an empty HOME; its window shows,
# its first start leaves the player's settings in their home, and it ends on SIGTERM.
start_installed() {
  local root=$1 pid
  in_root "$root" bash -c 'id player >/dev/null 2>&1 || useradd -M -d /home/player player
    rm -rf /home/player && install -d -o player -g player /home/player' && no_window || return
  setsid env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DISPLAY=":$DISPLAY_NR" chroot "$root" \
    runuser -u player -- env -i HOME=/home/player PATH=/usr/games:/usr/bin:/bin \
    DISPLAY=":$DISPLAY_NR" /usr/games/zalmo &
  pid=$!
  pids+=("$pid")
  wait_window "$pid" 120 || { kill -KILL -- "-$pid" 2>/dev/null; return 1; }
  local opt=$root/home/player/.local/share/zalmo/Data/Sys/Opt.zdt
  local ok=0
  if [ -s "$opt" ]; then echo "settings copied to ${opt#"$root"}"; else echo "no ${opt#"$root"}"; ok=1; fi
  stop_game "$pid" || ok=1
  return "$ok"
}

# fresh_install DEB NAME: a fresh root of the release, the package installed with apt (which
# brings what it depends on, and nothing else), then started.
fresh_install() {
  local file=$1 root=$run/$2
  make_root "$root" && mount_root "$root" && cp "$file" "$root/tmp/" &&
    in_root "$root" apt-get update &&
    in_root "$root" apt install -y "./tmp/$(basename "$file")" && start_installed "$root"
}

# The test command's own summary table, or its last lines if it ended before one, and the
# tests CTest names as failed.
test_end() {
  if grep -q '^Summary of ./build.sh test$' "$1"; then
    sed -n '/^Summary of \.\/build\.sh test$/,$p' "$1"
  else
    tail -n 30 "$1"
    echo "(no summary table: the test command ended before it)"
  fi
  grep -E $'^\t[0-9]+ - .*\((Failed|Timeout|SEGFAULT|Subprocess|Not Run|Exception)' "$1" |
    sed -E 's/^\t[0-9]+ - /failed: /; s/  # GetParam.*\(/ (/' | sort -u
}

# --- the check -------------------------------------------------------------------------------
git -C "$here" rev-parse --verify -q "$rev^{commit}" >/dev/null || { echo "no commit $rev" >&2; exit 2; }
echo "Release check of $(git -C "$here" log --oneline -1 "$rev") on Debian $suite from $mirror" \
  "(security: ${security:-none}), in $run" | tee "$summary"
pristine=$run/pristine display=$run/display dev=$run/readme
roots+=("$pristine")
step "root: debootstrap --variant=minbase $suite" root.log make_pristine || {
  echo "VERDICT: FAIL on Debian $suite: no root; logs in $logs" | tee -a "$summary"; exit 1; }
step "display root (Xvfb $suite)" display.log start_display "$display"
have_display=$?
grep '^display' "$logs/display.log"

if ((deb_only == 0)); then
  if make_root "$dev" && mount_root "$dev" &&
     step "README: apt install git" git.log readme_git &&
     step "README: git clone" clone.log readme_clone; then
    if ((have_display == 0)); then
      step "README: ./build.sh play (window shown)" play.log readme_play
    else
      skip "README: ./build.sh play (window shown)" "no display"
    fi
    step "README: ./build.sh test" test.log readme_test
    echo "-- the end of ./build.sh test:" | tee -a "$summary"
    test_end "$logs/test.log" | sed 's/^/   | /' | tee -a "$summary"
    if step "README: ./build.sh package" package.log readme_package; then
      if step "README: apt install ./build-package/zalmo_*.deb" install.log readme_install &&
         ((have_display == 0)); then
        step "installed: /usr/games/zalmo as a new user" start.log start_installed "$dev"
      else
        skip "installed: /usr/games/zalmo as a new user" "not installed, or no display"
      fi
      own=$(ls "$logs"/zalmo_*.deb | head -n1)
      if ((have_display == 0)); then
        step "fresh root: apt install its package, start" fresh.log fresh_install "$own" own
      else
        skip "fresh root: apt install its package, start" "no display"
      fi
    else
      skip "README: apt install ./build-package/zalmo_*.deb" "no package"
      skip "installed: /usr/games/zalmo as a new user" "no package"
      skip "fresh root: apt install its package, start" "no package"
    fi
  else
    skip "the README's commands" "no root, git or clone"
  fi
fi
if [ -n "$deb" ]; then
  if ((have_display == 0)); then
    step "fresh root: apt install $(basename "$deb") (given), start" given.log \
      fresh_install "$deb" given
  else
    skip "fresh root: apt install $(basename "$deb") (given)" "no display"
  fi
fi

echo "disk used by the roots: $(du -sh --one-file-system "$run" | cut -f1)" | tee -a "$summary"
if ((${#failed[@]} == 0 && ${#skipped[@]} == 0)); then
  echo "VERDICT: PASS on Debian $suite ($SECONDS s); logs in $logs" | tee -a "$summary"
  exit 0
fi
echo "VERDICT: FAIL on Debian $suite ($SECONDS s): ${#failed[@]} failed, ${#skipped[@]} skipped;" \
  "logs in $logs" | tee -a "$summary"
exit 1
