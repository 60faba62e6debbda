#!/usr/bin/env bash
# Runs every fuzz target for a while, one after another on one core, each on a scratch copy of
# its seed corpus; stops with an error when a target reports a finding, whose input is kept.
#   fuzz/run.sh <folder of the built targets> <seconds each> [more libFuzzer flags]
# With ZALMO_FUZZ_KEEP=<folder> the corpora grown by the run are kept there.
set -euo pipefail
bin=$(cd "$1" && pwd)
seconds=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
# The targets' names, written by fuzz/CMakeLists.txt beside them.
mapfile -t targets <"$bin/targets"

work=${ZALMO_FUZZ_KEEP:-}
if [ -z "$work" ]; then
  work=$(mktemp -d "${TMPDIR:-/tmp}/zalmo-fuzz-run.XXXXXX")
  trap 'rm -rf "$work"' EXIT
fi
findings=$bin/findings
mkdir -p "$work" "$findings"
# The symbolizer of the clang that built the targets, else the system's (package llvm).
if [ -z "${ASAN_SYMBOLIZER_PATH:-}" ]; then
  symbolizer=$(clang -print-prog-name=llvm-symbolizer 2>/dev/null || true)
  [ -x "$symbolizer" ] || symbolizer=$(command -v llvm-symbolizer || true)
  if [ -n "$symbolizer" ]; then export ASAN_SYMBOLIZER_PATH=$symbolizer; fi
fi

# Freed memory waits in AddressSanitizer's quarantine, 256 MB by default, so every input's
# buffers take fresh pages: a quarter of the saved-game target's time went to page faults.
# 16 MB still holds the frees of thousands of inputs.
export ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=16}

# The longest inputs worth trying. A saved game after the longest script a run plays: the
# flags and the script's length (3 bytes), MaxOps of script (fuzz/play.h), then a whole record
# (RecordSize, game/record.h). A well, no more: RecordOffset::Block - RecordOffset::Pole.
record_bytes=5684
max_script_bytes=1024
savegame_input_bytes=$((3 + max_script_bytes + record_bytes))
well_bytes=2800

status=0
for target in "${targets[@]}"; do
  mkdir -p "$work/$target"
  extra=()
  [ "$target" = fuzz_savegame ] && extra+=(-max_len=$savegame_input_bytes)
  [ "$target" = fuzz_well ] && extra+=(-max_len=$well_bytes)
  log=$work/$target.log
  if "$bin/$target" -max_total_time="$seconds" -timeout=25 -print_final_stats=1 \
       -artifact_prefix="$findings/$target-" "${extra[@]}" "$@" \
       "$work/$target" "$here/corpus/$target" >"$log" 2>&1; then
    done_line=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -1 | sed -E 's/^#([0-9]+)[[:space:]]+DONE[[:space:]]+/\1 runs, /')
    echo "$target: ${done_line:-no summary} (${seconds} s)"
  else
    status=1
    echo "$target: FAILED, input kept in $findings" >&2
    tail -n 60 "$log" >&2
  fi
done
exit $status
