#!/usr/bin/env bash
# Runs tests of a build many times in a row, as ./test runs them (ctest -j), and counts each
# test's failures: a test that fails once in twenty runs is a fault to find. The tests that
# wait on other processes (X server, terminal emulators, the browser, the program end to end)
# are the ones to soak; a loaded machine shakes out their races.
#   scripts/soak.sh [RUNS] [BUILD] [CTEST ARGUMENTS...]   (default 20 runs of build/, every test)
#   VEK_SOAK_LOAD: that many busy processes beside the tests for the whole soak (default 0)
# The log of every run that failed is kept in BUILD/soak/; the counts are printed at the end.
#   scripts/soak.sh 20 build/asan -R '^(Xterm|Mlterm|Kitty)\.'
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-20}
build=${2:-$root/build}
shift 2 || shift $#
[[ "$runs" =~ ^[1-9][0-9]*$ ]] || { echo "soak.sh: RUNS '$runs' is not a whole number above 0" >&2; exit 2; }
[ -f "$build/CTestTestfile.cmake" ] || { echo "soak.sh: $build is no build with tests (./test makes one)" >&2; exit 2; }
build=$(cd "$build" && pwd)
load=${VEK_SOAK_LOAD:-0}
if ! [[ "$load" =~ ^[0-9]+$ ]]; then
  echo "soak.sh: VEK_SOAK_LOAD='$load' is not a whole number; ignored, no load" >&2
  load=0
fi

out="$build/soak"
mkdir -p "$out"
work=$(mktemp -d)
hogs=()
cleanup() {
  for pid in "${hogs[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
for ((i = 0; i < load; ++i)); do
  ( while :; do :; done ) &
  hogs+=($!)
done

for ((run = 1; run <= runs; ++run)); do
  log="$work/run$run.log"
  status=0
  (cd "$build" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
     ctest --output-on-failure -j"$(nproc)" "$@") >"$log" 2>&1 || status=$?
  # Every test that ran, and those that failed (ctest's closing list).
  sed -n 's/^ *[0-9]*\/[0-9]* Test *#[0-9]*: \([^ ]*\) .*/\1/p' "$log" >>"$work/ran"
  sed -n '/^The following tests FAILED:/,$ s/^[[:space:]]*[0-9]* - \([^ ]*\) (\(Failed\|Timeout\|SEGFAULT\|Subprocess aborted\|Exception\).*/\1/p' \
    "$log" >"$work/failed$run"
  cat "$work/failed$run" >>"$work/failed"
  if [ "$status" -ne 0 ]; then cp "$log" "$out/run$run.log"; fi
  echo "run $run of $runs: $(wc -l <"$work/failed$run") failed $(tr '\n' ' ' <"$work/failed$run")"
done

echo
echo "runs  failures  test"
touch "$work/failed"
sort "$work/ran" | uniq -c | while read -r count name; do
  failures=$(grep -cxF "$name" "$work/failed" || true)
  if [ "$failures" -gt 0 ]; then printf '%4d  %8d  %s\n' "$count" "$failures" "$name"; fi
done
total=$(sort -u "$work/ran" | wc -l)
flaky=$(sort -u "$work/failed" | wc -l)
echo "$total tests ran $runs times; $flaky failed at least once (logs of failed runs in $out)"
[ "$flaky" -eq 0 ]
