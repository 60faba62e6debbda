#!/usr/bin/env bash
# The real program on its own X screen: a game loaded through the file dialog ends with a
# score that enters the best results and the name window takes the focus. Then, by mode:
#   typed       a name is typed with real key presses, and it lands in the table at place 1;
#   held-space  Space is held down through the game over: its repeats reach the name window
#               and type nothing there, so Return stores the name offered.
#   side_e2e_name.sh <zalmo> <side_e2e_endgame> <source Data folder> [typed|held-space]
set -euo pipefail
program=$(realpath "$1") endgame=$(realpath "$2") data=$(realpath "$3") mode=${4:-typed}

for tool in Xvfb xdotool $([ "$mode" = held-space ] && echo xev stdbuf); do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

scratch=$(mktemp -d /tmp/zalmo-e2e-XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$scratch"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  [ -n "${SHOTS:-}" ] && import -window root "$SHOTS/failed.png" 2>/dev/null
  exit 1
}

# Waits until the command succeeds, for at most $1 seconds.
wait_for() {
  local seconds=$1
  shift
  for ((i = 0; i < seconds * 10; i++)); do
    if "$@" >/dev/null 2>&1; then return 0; fi
    sleep 0.1
  done
  return 1
}

window_named() { xdotool search --onlyvisible --name "^$1\$"; }
focus_on() { [ "$(xdotool getwindowfocus getwindowname)" = "$1" ]; }

mkdir -p "$scratch/Data/Sys" "$scratch/Data/Save"
cp "$data/Sys/blocks.dat" "$data/Sys/Cham.zdt" "$scratch/Data/Sys/"
if [ "$mode" = held-space ]; then
  # Music off, a minute a tick: only Space ends the game.
  printf '\x00\x00\x60\xea' >"$scratch/Data/Sys/Opt.zdt"
else
  printf '\x00\x00\x64\x00' >"$scratch/Data/Sys/Opt.zdt"  # music off, 100 ms a tick
fi
# A game with 7 points whose next piece cannot enter the full well, and one more beside it.
"$endgame" "$scratch/Data/Save/конец.zlm" 7
"$endgame" "$scratch/Data/Save/tower.zlm" 3

Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp -noreset 3>"$scratch/display" 2>/dev/null &
pids+=($!)
wait_for 15 test -s "$scratch/display" || fail "Xvfb did not start"
export DISPLAY=":$(head -n1 "$scratch/display")"
# A Russian keyboard, as a Russian player has it: every letter typed below is on a key.
# (-noreset above keeps it: the server would drop it when its last client left.)
setxkbmap ru && setxkbmap -query | grep -q '^layout: *ru$' || fail "cannot set a Russian keyboard"

# Qt's settings of the run's own: the dialogs as on a first run.
(cd "$scratch" && XDG_CONFIG_HOME="$scratch/config" exec "$program") >"$scratch/program.log" 2>&1 &
pids+=($!)
wait_for 20 focus_on Zalmo || fail "the main window did not appear"

# Load: the button in row 1, column 2 of the grid; the dialog opens in Data/Save and adds
# the suffix to the name typed.
xdotool mousemove 136 389 click 1 mousemove 700 590
dialog_open() { ! focus_on Zalmo; }
wait_for 10 dialog_open || fail "the load dialog did not appear"
xdotool key --delay 50 Cyrillic_ka Cyrillic_o Cyrillic_en Cyrillic_ie Cyrillic_tse Return

if [ "$mode" = held-space ]; then
  # Space goes down in the main window and ends the game there; the server repeats it into
  # the name window, which takes the focus while it is held.
  wait_for 10 focus_on Zalmo || fail "the focus did not come back from the load dialog"
  xdotool keydown space
  wait_for 10 window_named 'Введите ваше имя:' || fail "the name window did not appear"
  wait_for 5 focus_on 'Введите ваше имя:' || fail "the name window has not the focus"
  stdbuf -oL xev -id "$(window_named 'Введите ваше имя:')" -event keyboard \
    >"$scratch/keys" 2>/dev/null &
  pids+=($!)
  # Ten of Space's events, presses and releases alike: five repeats at least.
  space_repeated() { [ "$(grep -c 'keycode 65 (keysym 0x20, space)' "$scratch/keys")" -ge 10 ]; }
  wait_for 10 space_repeated || fail "Space did not repeat into the name window"
  xdotool keyup space
  [ -n "${SHOTS:-}" ] && import -window root "$SHOTS/e2e_held_space.png"
  xdotool key Return
  # Place 1: the name offered, "Безымянный" in code page 1251, with 7 points.
  expected='0a c1 e5 e7 fb ec ff ed ed fb e9'
  place1() { od -An -tx1 -N11 "$scratch/Data/Sys/Cham.zdt" | xargs; }
  place1_written() { [ "$(place1)" = "$expected" ]; }
  wait_for 10 place1_written || fail "place 1 holds '$(place1)', not '$expected'"
  echo PASS
  exit 0
fi

# The loaded game ends at its first fall step, a second later.
wait_for 10 window_named 'Введите ваше имя:' || fail "the name window did not appear"
wait_for 5 focus_on 'Введите ваше имя:' || fail "the name window has not the focus"
[ -n "${SHOTS:-}" ] && import -window root "$SHOTS/e2e_name.png"

# The offered name is selected: typing replaces it. "Игрок 7", key by key.
xdotool key --delay 50 shift+Cyrillic_i Cyrillic_ghe Cyrillic_er Cyrillic_o Cyrillic_ka space 7
[ -n "${SHOTS:-}" ] && import -window root "$SHOTS/e2e_typed.png"
xdotool key Return

# Place 1: length 7, "Игрок 7" in code page 1251, score 7; place 2 the old leader "None".
expected='07 c8 e3 f0 ee ea 20 37'
place1() { od -An -tx1 -N8 "$scratch/Data/Sys/Cham.zdt" | xargs; }
place1_written() { [ "$(place1)" = "$expected" ]; }
wait_for 10 place1_written || fail "place 1 holds '$(place1)', not '$expected'"
score=$(od -An -tu2 -j26 -N2 --endian=little "$scratch/Data/Sys/Cham.zdt" | xargs)
[ "$score" = 7 ] || fail "place 1 scores $score, not 7"
second=$(od -An -c -j29 -N4 "$scratch/Data/Sys/Cham.zdt" | tr -d ' ')
[ "$second" = None ] || fail "place 2 holds '$second', not None"
wait_for 5 focus_on Zalmo || fail "the focus did not come back to the main window"
if window_named 'Введите ваше имя:' >/dev/null; then fail "the name window is still open"; fi
echo PASS
