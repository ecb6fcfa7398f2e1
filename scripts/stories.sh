#!/usr/bin/env bash
# Plays random player stories against the model for SECONDS (default 60),
# from seed SEED on (default: a new one each run, printed), and ends with
# "stories: N played, M failed". Builds what it needs (the native preset).
# A failing story is printed with its seed, shrunk, and as code for a fixed
# test in tests/mainunit/StorySweepTest.cpp. KS_STORIES_WITHOUT leaves
# actions out (see tests/mainunit/Stories.h), e.g. KS_STORIES_WITHOUT=known.
#
# --windows plays them on the Win32 layer instead: the story tester of the
# win64 preset under Wine, in KS_STORIES_PROCESSES processes (4 by default)
# that share one Wine server, each with its own seeds and its own folder,
# without the actions the layer lacks (kill points; folder links under
# Wine). It ends with "stories (Windows layer): N played, M failed".
# --count N plays N stories (the test command's fixed range) instead of
# playing for a time.
#   scripts/stories.sh [--windows] [SECONDS | --count N] [SEED]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
windows=false
if [ "${1:-}" = --windows ]; then
  windows=true
  shift
fi
count=0
seconds=60
if [ "${1:-}" = --count ]; then
  count=$2
  shift 2
elif [ $# -gt 0 ]; then
  seconds=$1
  shift
fi
seed=${1:-$(( $(date +%s) % 1000000 * 1000 ))}
source scripts/deps.sh
ks_require_packages "${KS_BUILD_PACKAGES[@]}"
preset=native
program=build/native/tests/story_tests
label=stories
if $windows; then
  preset=win64
  program=build/win64/tests/story_tests.exe
  label='stories (Windows layer)'
fi
if [ ! -f "build/$preset/CMakeCache.txt" ]; then
  cmake --preset "$preset" >/dev/null
fi
cmake --build --preset "$preset" --target story_tests -j2 >/dev/null
if [ "$count" -gt 0 ]; then
  echo "$count stories from seed $seed ($preset)"
else
  echo "stories from seed $seed for $seconds s ($preset)"
fi

# play LOG FOLDER FIRST COUNT: one story tester playing COUNT stories from
# seed FIRST on (COUNT 0: for the time asked), in FOLDER if given.
play() {
  local log=$1 folder=$2 first=$3 stories=$4
  local run=("$program")
  $windows && run=(scripts/wine-run.sh build/win64/wine "$program")
  KS_STORIES_FOLDER=$folder KS_STORIES_SEED=$first KS_STORIES_COUNT=$stories \
    KS_STORIES_SECONDS=$seconds "${run[@]}" --gtest_filter='StorySweepTest.*' >"$log" 2>&1
}

# report LOG: the stories' own lines, the test framework's gone.
report() {
  sed -n '/^stories: /q; /^\[/d; /^Running main\|^Note: Google Test filter/d; p' "$1"
}

# On the Windows layer several processes play side by side, each with its
# own range of seeds (a count's share, or a hundred million seeds apart) and
# its own folder, on a tmpfs where there is one (Wine's Z: drive reaches it).
processes=1
if $windows; then
  processes=${KS_STORIES_PROCESSES:-4}
  if [ "$count" -gt 0 ] && [ "$count" -lt "$processes" ]; then
    processes=$count
  fi
fi
base=/dev/shm
[ -d "$base" ] || base=$PWD/build/win64
folders=()
trap 'rm -rf "${folders[@]}"' EXIT
logs=()
pids=()
for ((i = 0; i < processes; i++)); do
  log=build/$preset/stories.log
  folder=""
  if $windows; then
    log=build/win64/stories-$i.log
    folder=$base/ks-winstories-$$-$i
    folders+=("$folder")
    rm -rf "$folder"
    mkdir -p "$folder"
    folder="Z:${folder//\//\\}"
  fi
  share=$count
  first=$((seed + i * 100000000))
  if [ "$count" -gt 0 ]; then
    share=$(( count / processes + (i < count % processes ? 1 : 0) ))
    first=$((seed + i * (count / processes + 1)))
  fi
  logs+=("$log")
  play "$log" "$folder" "$first" "$share" &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do
  wait "$pid" || status=1
done
played=0
failed=0
for log in "${logs[@]}"; do
  report "$log"
  line=$(grep -a -E '^stories: ' "$log" || true)
  if [ -z "$line" ]; then
    cat "$log"
    echo "$label: $log ended without its count" >&2
    status=1
    continue
  fi
  read -r _ n _ m _ <<<"$line"
  played=$((played + n))
  failed=$((failed + m))
done
echo "$label: $played played, $failed failed"
exit "$status"
