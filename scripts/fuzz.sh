#!/usr/bin/env bash
# Builds the libFuzzer targets (a clang configuration with AddressSanitizer and
# UndefinedBehaviorSanitizer in build/fuzz) and runs each for a bounded time, several at once,
# each in a work directory of its own (on tmpfs where there is one). Every target starts from
# the seeds its own code describes and from the corpus kept in build/fuzz/corpus/TARGET.
# Exits non-zero on any finding; the input that caused it is kept in build/fuzz/findings/TARGET.
#   scripts/fuzz.sh [SECONDS] [TARGET...]    (default 30 s each, every target)
#   scripts/fuzz.sh --jobs                   prints how many targets would run at once
#   VEK_FUZZ_JOBS: targets run at once, a whole number from 1 to 6 (default: a third of the
#   cores, at most 6); any other value is named on stderr and the default stands
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

jobs=$(( $(nproc) / 3 ))
[ "$jobs" -ge 1 ] || jobs=1
[ "$jobs" -le 6 ] || jobs=6
if [ -n "${VEK_FUZZ_JOBS:-}" ]; then
  # Read whole: "4x" or " 4" is no number of jobs (bash's test would take neither as it is).
  if [[ "$VEK_FUZZ_JOBS" =~ ^[1-6]$ ]]; then
    jobs=$VEK_FUZZ_JOBS
  else
    echo "fuzz.sh: VEK_FUZZ_JOBS='$VEK_FUZZ_JOBS' is not a whole number from 1 to 6; ignored, $jobs at once" >&2
  fi
fi
if [ "${1:-}" = --jobs ]; then
  echo "$jobs"
  exit 0
fi

seconds=${1:-30}
shift || true
out="$root/build/fuzz"
"$root/scripts/install-deps.sh"

cmake -S "$root" -B "$out" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEK_SANITIZE=ON -DVEK_FUZZ=ON -DVEK_TESTS=OFF >/dev/null
if ! cmake --build "$out" -j"$(nproc)" --target fuzz_targets >"$out/build.log" 2>&1; then
  tail -n 40 "$out/build.log"
  exit 1
fi

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for bin in "$out"/bin/fuzz/*; do targets+=("$(basename "$bin")"); done
fi
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
run_one() {
  local t=$1 bin="$out/bin/fuzz/$1"
  mkdir -p "$out/corpus/$t" "$out/findings/$t"
  rm -rf "$out/seeds/$t"
  VEK_FUZZ_SEEDS="$out/seeds/$t" "$bin"
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "$bin" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2560 -print_final_stats=1 \
    -artifact_prefix="$out/findings/$t/" "$out/corpus/$t" "$out/seeds/$t" >"$logs/$t.log" 2>&1
}

for t in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  ( if run_one "$t"; then echo ok; else echo FAILED; fi >"$logs/$t.status" ) &
done
wait

failed=0
for t in "${targets[@]}"; do
  status=$(cat "$logs/$t.status")
  [ "$status" = ok ] || failed=1
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$logs/$t.log")
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$logs/$t.log")
  cov=$(grep -o 'cov: [0-9]* ft: [0-9]* corp: [0-9]*' "$logs/$t.log" | tail -1)
  printf '%-14s %-6s %10s runs %8s/s  %s\n' "$t" "$status" "${execs:-?}" "${rate:-?}" "${cov:-}"
  if [ "$status" != ok ]; then tail -n 60 "$logs/$t.log"; fi
done
exit "$failed"
