#!/usr/bin/env bash
# Builds the debug-asan preset and runs every test under AddressSanitizer, UndefinedBehaviorSanitizer
# and LeakSanitizer; exits 1 on a failed test or on any sanitizer report.
#
# Usage: tools/sanitizers/run.sh [ctest arguments...]
#
# Every process of the run (the test binary, and each game and tool it starts) writes its reports
# to a file of its own in build-asan/sanitizer-reports/ instead of stderr, so that no test can hide
# one: not one that reads the game's stderr, nor one that tries twice. Undefined behaviour stops the
# process like a memory error. Leaks are checked at every exit; tools/sanitizers/lsan.supp names the
# system-library leaks that are not ours.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build="${LEXIPIC_ASAN_BUILD_DIR:-$root/build-asan}"

"$root/tools/setup.sh" --packages
if [ ! -f "$build/build.ninja" ]; then
  cmake --preset debug-asan -S "$root" -B "$build" >&2
fi
cmake --build "$build" -j "$(nproc)" >&2

reports="$build/sanitizer-reports"
rm -rf "$reports"
mkdir -p "$reports"
export ASAN_OPTIONS="detect_leaks=1:log_path=$reports/asan:strict_string_checks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:log_path=$reports/ubsan"
export LSAN_OPTIONS="suppressions=$root/tools/sanitizers/lsan.supp:print_suppressions=0"

status=0
(cd "$build" && ctest --output-on-failure -j "$(nproc)" "$@") || status=$?
found=$(find "$reports" -type f | wc -l)
if [ "$found" -gt 0 ]; then
  echo "sanitizer reports: $found"
  for f in "$reports"/*; do echo "== $f"; head -40 "$f"; done
  exit 1
fi
echo "sanitizer reports: 0"
exit "$status"
