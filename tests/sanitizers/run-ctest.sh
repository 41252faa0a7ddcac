#!/usr/bin/env bash
# Runs ctest in a sanitizer build folder (`make check-sanitize`, `make check-tsan`).
# Usage: run-ctest.sh BUILD_DIR [ctest arguments...]
#
# Every sanitizer report goes to BUILD_DIR/sanitizer-logs, one file per process: a pixlorn-cli
# that a test starts reports there too, even when the test reads only its exit status or kills
# it. Any report fails the run and is printed at its end, after ctest's summary.
set -uo pipefail

build=$1
shift
logs="$(cd "$build" && pwd)/sanitizer-logs"
rm -rf "$logs"
mkdir -p "$logs"
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}log_path=$logs/asan"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}log_path=$logs/ubsan"
export TSAN_OPTIONS="${TSAN_OPTIONS:+$TSAN_OPTIONS:}log_path=$logs/tsan"

(cd "$build" && ctest --output-on-failure "$@")
status=$?

shopt -s nullglob
reports=("$logs"/*)
if [ ${#reports[@]} -gt 0 ]; then
  for report in "${reports[@]}"; do
    echo "===== $report"
    cat "$report"
  done
  echo "${#reports[@]} process(es) wrote sanitizer reports; see $logs" >&2
  status=1
fi
exit $status
