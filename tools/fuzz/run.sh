#!/usr/bin/env bash
# Builds the fuzz preset and runs every fuzz harness (or the named ones) for SECONDS each, several
# at once; exits 1 when any of them finds a crash, a hang, a leak or a runaway allocation.
#
# Usage: tools/fuzz/run.sh [SECONDS] [HARNESS...]     (default 30 seconds, every harness)
#
# Each harness starts from its seeds (fuzz/seeds.txt, fuzz/corpus/<name>/, fuzz/crashes/<name>/)
# with its dictionary (fuzz/dict/<name>.dict). What it learns stays in build-fuzz/runs/<name>/corpus
# for the next run; a finding is written there as crash-*, timeout-*, leak-* or oom-*: copy it into
# fuzz/crashes/<name>/ with the fix, so that the normal test run replays it from then on.
# LEXIPIC_FUZZ_JOBS sets how many harnesses run at once (default: the processor count), and
# LEXIPIC_FUZZ_FORK=N fuzzes each harness in N processes (libFuzzer's fork mode) for long runs.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build="${LEXIPIC_FUZZ_BUILD_DIR:-$root/build-fuzz}"
seconds="${1:-30}"
shift || true
harnesses=("$@")
((${#harnesses[@]})) || harnesses=(save content prefs templates scenes pictures)

"$root/tools/setup.sh" --packages
if [ ! -f "$build/build.ninja" ]; then
  cmake --preset fuzz -S "$root" -B "$build" >&2
fi
cmake --build "$build" -j "$(nproc)" >&2

# Inputs beyond this are cut: the mutations of small inputs are what finds faults, many times a
# second. The shipped files (up to 100 KB) are replayed whole by the test run.
max_len=16384

run_one() {
  local h="$1" work="$build/runs/$1"
  mkdir -p "$work/corpus" "$work/seeds"
  rm -f "$work"/seeds/*
  # libFuzzer reads folders of seeds: the single files and folders of the list are gathered in one.
  local n=0 entry path
  while read -r entry path; do
    [ "$entry" = "$h" ] || continue
    while IFS= read -r -d '' f; do cp "$f" "$work/seeds/$((n++))-$(basename "$f")"; done < <(find "$root/$path" -type f -print0)
  done < <(grep -v '^#' "$root/fuzz/seeds.txt")
  for dir in "$root/fuzz/corpus/$h" "$root/fuzz/crashes/$h"; do
    [ -d "$dir" ] || continue
    while IFS= read -r -d '' f; do cp "$f" "$work/seeds/$((n++))-$(basename "$f")"; done < <(find "$dir" -type f -print0)
  done
  local status=0 fork=()
  [ -n "${LEXIPIC_FUZZ_FORK:-}" ] && fork=(-fork="$LEXIPIC_FUZZ_FORK" -ignore_crashes=0 -ignore_timeouts=0 -ignore_ooms=0)
  "$build/fuzz_$h" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len="$max_len" \
    -dict="$root/fuzz/dict/$h.dict" -artifact_prefix="$work/" -print_final_stats=1 "${fork[@]}" \
    "$work/corpus" "$work/seeds" >"$work/log" 2>&1 || status=$?
  # Runs: the final statistics of one process, or the last count of the fork mode's parent.
  local runs
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/log" | grep -o '[0-9]*$' || true)
  [ -n "${LEXIPIC_FUZZ_FORK:-}" ] && runs=$(grep -o '^#[0-9]*: cov' "$work/log" | tail -1 | grep -o '[0-9]*' || true)
  runs=${runs:-0}
  if [ "$status" -ne 0 ]; then
    echo "fuzz $h: FINDING after $runs runs (exit $status); reproducer: $(ls "$work"/{crash,timeout,leak,oom,slow-unit}-* 2>/dev/null | head -1)"
    grep -E 'ERROR|SUMMARY|fuzz check failed|==[0-9]+==' "$work/log" | head -20
    return 1
  fi
  echo "fuzz $h: ${runs} runs in ${seconds} s, 0 findings"
}

jobs="${LEXIPIC_FUZZ_JOBS:-$(nproc)}"
pids=() names=() failed=0
for h in "${harnesses[@]}"; do
  [ -x "$build/fuzz_$h" ] || { echo "no harness fuzz_$h in $build" >&2; exit 2; }
  while (($(jobs -rp | wc -l) >= jobs)); do wait -n || true; done
  run_one "$h" > "$build/runs-$h.out" 2>&1 &
  pids+=($!) names+=("$h")
done
for i in "${!pids[@]}"; do
  wait "${pids[$i]}" || failed=1
  cat "$build/runs-${names[$i]}.out"
done
exit "$failed"
