#!/usr/bin/env bash
# Runs the KSinfo.dat fuzzer for the given number of seconds (default 600)
# on a working copy of the seed corpus. KS_FUZZ_SEED fixes the random seed
# (the test command uses one, so that its short run is repeatable). Build it first:
#   cmake --preset fuzz && cmake --build --preset fuzz
# A finding is saved as build/fuzz/findings/crash-*; replay it with
#   build/fuzz/fuzz/info_file_fuzzer build/fuzz/findings/crash-...
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
seconds=${1:-600}
corpus=$PWD/build/fuzz/corpus
mkdir -p "$corpus" build/fuzz/findings
cp -n fuzz/corpus/* "$corpus"/
log=build/fuzz/last-run.log
status=0
build/fuzz/fuzz/info_file_fuzzer -max_total_time="$seconds" -max_len=8192 -timeout=10 -dict=fuzz/info.dict \
  -seed="${KS_FUZZ_SEED:-0}" \
  -print_final_stats=1 -artifact_prefix=build/fuzz/findings/ "$corpus" >"$log" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
  tail -n 40 "$log"
  echo "The fuzzer found a problem; see $log and build/fuzz/findings/" >&2
  exit "$status"
fi
grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' "$log"
