#!/usr/bin/env bash
# Installs what is missing, then configures, builds and runs every tier of
# tests: native, native under ASan+UBSan, the Windows build under Wine
# (unit tests and end-to-end tests on a virtual display), the folder to ship
# made from that build, and the 32-bit Windows build (compiled only: 32-bit
# programs cannot run here).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source scripts/deps.sh
ks_require_packages "${KS_BUILD_PACKAGES[@]}" "${KS_CHECK_PACKAGES[@]}"

jobs=$(nproc)
step() { printf '\n=== %s (at %d s)\n' "$*" "$SECONDS"; }
configure_and_build() {
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1" -j"$jobs"
}

step "Formatting (clang-format)"
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror

step "Shell scripts (shellcheck)"
# -x follows the files the scripts source, named from the top folder.
git ls-files -z 'scripts/*.sh' 'e2e/*.sh' 'e2e/**/*.sh' | xargs -0 shellcheck -x

# run_sweeps BUILD: the fault sweep and the kill-point sweep, run here rather
# than by ctest, which keeps a passing test's output to itself: their counts
# show how much they did.
run_sweeps() {
  local log=$1/sweeps.log
  if ! "$1/tests/mainunit_tests" --gtest_filter='*Sweep*' >"$log" 2>&1; then
    cat "$log"
    return 1
  fi
  grep -E '^(fault|kill-point) sweep:' "$log"
}

# run_stories BUILD COUNT: random player stories from a fixed range of seeds
# (scripts/stories.sh runs them for longer, from new seeds).
run_stories() {
  local log=$1/stories.log
  if ! KS_STORIES_SEED=1 KS_STORIES_COUNT=$2 "$1/tests/story_tests" --gtest_filter='StorySweepTest.*' \
    >"$log" 2>&1; then
    cat "$log"
    return 1
  fi
  grep -a -E '^stories:' "$log"
}

step "Native build and tests"
configure_and_build native
ctest --preset native -E 'Sweep'
run_sweeps build/native
run_stories build/native 1500

step "Native tests under valgrind memcheck"
# The sweeps repeat the same commands hundreds of times (in forked children
# too); they run under AddressSanitizer below instead.
for program in build/native/tests/*_tests; do
  echo "memcheck: $program"
  valgrind -q --error-exitcode=1 --leak-check=full --errors-for-leak-kinds=definite,indirect \
    "$program" --gtest_brief=1 --gtest_filter='-*Sweep*' >/dev/null
done

step "Native tests under AddressSanitizer and UndefinedBehaviorSanitizer"
configure_and_build asan
ctest --preset asan -E 'Sweep'
(export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  run_sweeps build/asan
  run_stories build/asan 200)

step "Fuzzing KSinfo.dat for a minute (libFuzzer, ASan+UBSan)"
configure_and_build fuzz
KS_FUZZ_SEED=1 scripts/fuzz.sh 60

step "Windows x86_64 build; its tests under Wine"
configure_and_build win64
ctest --preset win64
# The Windows kill-point sweep runs in ctest, which keeps its count to itself.
grep -h '^kill-point sweep (Windows layer):' build/win64/Testing/Temporary/LastTest.log || true

step "The program on a Japanese Windows (ANSI code page 932) under Wine"
# Wine takes the ANSI code page, and the encoding of Linux file names, from
# the locale; the Japanese one is made here, in the build tree.
locales=build/win64/locales
mkdir -p "$locales"
[ -d "$locales/ja_JP.UTF-8" ] || localedef -i ja_JP -f UTF-8 "$locales/ja_JP.UTF-8"
japanese=ModFixture.AnAnsiInfoFileIsReadByItsCodePage
(cd build/win64/tests &&
  LOCPATH=$PWD/../locales LC_ALL=ja_JP.UTF-8 ../../../scripts/wine-run.sh ../wine \
    mainunit_tests.exe --gtest_filter="$japanese") >build/win64/japanese.log 2>&1 ||
  { cat build/win64/japanese.log; exit 1; }
grep -q "^\[       OK \] $japanese" build/win64/japanese.log ||
  { cat build/win64/japanese.log; echo "$japanese did not run in code page 932" >&2; exit 1; }
echo "$japanese: passed in code page 932"

step "Player stories on the Windows layer under Wine (a fixed range of seeds, in several processes)"
# The sweep of the story tester built above (ctest leaves it out): no kills
# there (a story's kill runs in a forked child); folder links made from the
# Linux side.
scripts/stories.sh --windows --count 1200 1

step "Transfer benchmark under Wine (prints its ratios and memory; fails only when a command fails)"
# The Wine server looks names up without regard to case by reading the whole
# folder: 20,000 files take many minutes per command, so the test command
# runs 2,000 (KS_WINE_BENCH_FILES sets another count; 0 skips it).
wine_bench_files=${KS_WINE_BENCH_FILES:-2000}
if [ "$wine_bench_files" != 0 ]; then
  scripts/wine-run.sh build/win64/wine build/win64/bench/transfer_bench.exe "$wine_bench_files" 1
fi

step "The folder to ship (scripts/package.sh, from the build just tested)"
ship=build/win64/ship-check
rm -rf "$ship"
packaged=$(scripts/package.sh "$ship")
# The digest it prints is the shipped exe's.
digest_line="SHA-256 of KSActivator.exe: $(sha256sum "$ship/KSActivator.exe" | cut -d' ' -f1)"
grep -qxF "$digest_line" <<<"$packaged" ||
  { echo "scripts/package.sh printed no line \"$digest_line\":" >&2; echo "$packaged" >&2; exit 1; }
echo "$digest_line"
# The version information names the team and the terms (UTF-16 strings).
for value in "The Kestrane mod team" "Free to ship with the Kestrane mod"; do
  strings -el "$ship/KSActivator.exe" | grep -qxF "$value" ||
    { echo "KSActivator.exe: no version value \"$value\"" >&2; exit 1; }
done
guide="$ship/KSActivator readme.txt"
[ "$(cd "$ship" && find . -mindepth 1 | LC_ALL=C sort | tr '\n' '|')" = \
  "./KSActivator readme.txt|./KSActivator.exe|" ] ||
  { echo "$ship should hold KSActivator.exe and the guide, nothing else:" >&2; ls -la "$ship"; exit 1; }
cmp build/win64/src/KSActivator.exe "$ship/KSActivator.exe"
kind=$(file -b "$ship/KSActivator.exe")
[[ $kind == 'PE32+ executable (GUI) x86-64'* ]] || { echo "KSActivator.exe: $kind" >&2; exit 1; }
# Lean: at most 400 KiB, and only Windows' own DLLs imported.
size=$(stat -c %s "$ship/KSActivator.exe")
echo "KSActivator.exe: $size bytes (at most 409600)"
[ "$size" -le 409600 ] || { echo "KSActivator.exe is $size bytes, more than 409600" >&2; exit 1; }
imports=$(x86_64-w64-mingw32-objdump -p "$ship/KSActivator.exe" | sed -n 's/^\s*DLL Name: //p' |
  tr '[:upper:]' '[:lower:]' | LC_ALL=C sort | tr '\n' ' ')
# comctl32: InitCommonControlsEx, for the version 6 controls the manifest binds.
expected='advapi32.dll bcrypt.dll comctl32.dll gdi32.dll kernel32.dll msvcrt.dll ole32.dll rstrtmgr.dll shell32.dll user32.dll uxtheme.dll '
[ "$imports" = "$expected" ] ||
  { printf 'KSActivator.exe imports %s\nexpected %s\n' "$imports" "$expected" >&2; exit 1; }
# It starts on Windows 7: the calls that came after it (the densities per
# monitor) are looked up at run time, never imported.
newer=$(x86_64-w64-mingw32-objdump -p "$ship/KSActivator.exe" |
  grep -E -o '\b(GetDpiFor(Window|System)|GetSystemMetricsForDpi|SystemParametersInfoForDpi|AdjustWindowRectExForDpi|SetDialog(Control)?DpiChangeBehavior|SetThreadDpiAwarenessContext|SetProcessDpiAwarenessContext|GetDpiForMonitor|EnableNonClientDpiScaling|LoadIconWithScaleDown)\b' |
  LC_ALL=C sort -u | tr '\n' ' ' || true)
[ -z "$newer" ] || { echo "KSActivator.exe imports calls Windows 7 lacks: $newer" >&2; exit 1; }
echo "KSActivator.exe: no call newer than Windows 7 imported"
# Every line ends in CR LF, the last one too; printable ASCII only.
if LC_ALL=C grep -n -v $'\r$' "$guide" || LC_ALL=C grep -n $'[^ -~\r]' "$guide" ||
  [ "$(tail -c2 "$guide" | od -An -tx1 | tr -d ' \n')" != 0d0a ]; then
  echo "$guide: not plain ASCII with CRLF line ends" >&2
  exit 1
fi
echo "$ship: KSActivator.exe (the x86-64 exe tested above) and the guide (ASCII, CRLF)"

step "Windows i686 build of the program (compiled only)"
configure_and_build win32

step "All test tiers passed"
