#!/usr/bin/env bash
# Installs what is missing, then configures, builds and runs every tier of
# tests: native, native under ASan+UBSan, the Windows build under Wine
# (unit tests and end-to-end tests on a virtual display), and the 32-bit
# Windows build (compiled only: 32-bit programs cannot run here).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source scripts/deps.sh
ks_require_packages "${KS_BUILD_PACKAGES[@]}" "${KS_CHECK_PACKAGES[@]}"

jobs=$(nproc)
step() { printf '\n=== %s\n' "$*"; }
configure_and_build() {
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1" -j"$jobs"
}

step "Formatting (clang-format)"
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror

step "Shell scripts (shellcheck)"
# -x follows the files the scripts source, named from the top folder.
git ls-files -z 'scripts/*.sh' 'e2e/*.sh' | xargs -0 shellcheck -x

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

step "Native build and tests"
configure_and_build native
ctest --preset native -E 'Sweep'
run_sweeps build/native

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
  run_sweeps build/asan)

step "Fuzzing KSinfo.dat for a minute (libFuzzer, ASan+UBSan)"
configure_and_build fuzz
KS_FUZZ_SEED=1 scripts/fuzz.sh 60

step "Windows x86_64 build; its tests under Wine"
configure_and_build win64
ctest --preset win64

step "Windows i686 build (compiled only)"
configure_and_build win32

step "All test tiers passed"
