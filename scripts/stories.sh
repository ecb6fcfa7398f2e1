#!/usr/bin/env bash
# Plays random player stories against the model for SECONDS (default 60),
# from seed SEED on (default: a new one each run, printed), and ends with
# "stories: N played, M failed". Builds what it needs (the native preset).
# A failing story is printed with its seed, shrunk, and as code for a fixed
# test in tests/mainunit/StorySweepTest.cpp. KS_STORIES_WITHOUT leaves
# actions out (see tests/mainunit/Stories.h), e.g. KS_STORIES_WITHOUT=known.
#   scripts/stories.sh [SECONDS] [SEED]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
seconds=${1:-60}
seed=${2:-$(( $(date +%s) % 1000000 * 1000 ))}
source scripts/deps.sh
ks_require_packages "${KS_BUILD_PACKAGES[@]}"
if [ ! -f build/native/CMakeCache.txt ]; then
  cmake --preset native >/dev/null
fi
cmake --build --preset native --target story_tests -j2 >/dev/null
echo "stories from seed $seed for $seconds s"
log=build/native/stories.log
status=0
KS_STORIES_SECONDS=$seconds KS_STORIES_SEED=$seed build/native/tests/story_tests \
  --gtest_filter='StorySweepTest.*' >"$log" 2>&1 || status=$?
# The stories' own lines; the test framework's go.
sed -n '/^stories: /q; /^\[/d; /^Running main\|^Note: Google Test filter/d; p' "$log"
line=$(grep -E '^stories: ' "$log" || true)
if [ -z "$line" ]; then
  cat "$log"
  echo "stories: the test program ended without its count" >&2
  exit 1
fi
echo "$line"
exit "$status"
