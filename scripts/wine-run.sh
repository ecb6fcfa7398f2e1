#!/usr/bin/env bash
# Runs a Windows program under Wine with all of Wine's state kept in one
# folder of the build tree (first argument), quiet and without install
# prompts. Used by ctest as the cross-compiling emulator.
set -euo pipefail
state=$1
shift
# shellcheck source=scripts/wine-env.sh
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh" "$state"
wine_ensure_prefix
wine_ensure_session
# Wine's console turns "\n" into "\r\n"; ctest and gtest's test listing want "\n".
output=$(mktemp)
trap 'rm -f "$output"' EXIT
run() {
  wine "$@" 2> >(tr -d '\r' >&2) | tr -d '\r' | tee "$output"
  status=${PIPESTATUS[0]}
  wait
}
set +e
run "$@"
# Now and then, under load, Wine fails to start a program at all: it ends at
# once with no word from the program. That is tried once more; a program
# that fails by itself says why, or fails again.
if [ "$status" -ne 0 ] && [ ! -s "$output" ]; then
  echo "wine-run: $1 ended with code $status before it said anything; trying once more" >&2
  run "$@"
fi
exit "$status"
