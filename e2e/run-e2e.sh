#!/usr/bin/env bash
# Runs one end-to-end scenario: lays out a fresh mod folder and game folder,
# runs KSActivator.exe under Wine on a virtual display through the driver
# (e2e/driver.cpp), saves the screenshots the scenario asks for, and checks
# the folders on disk byte for byte against what the scenario expects.
#
#   run-e2e.sh --work DIR --shots DIR --driver EXE --program EXE [--box-tests EXE] SCENARIO
#   run-e2e.sh ... --session-start | --session-stop
#   run-e2e.sh --list
#
# The scenarios are the functions scenario_NAME of the files in
# e2e/scenarios/ (one file per group); e2e/helpers.sh has what they share and
# e2e/expected/ the texts the boxes must show. --list prints their names.
#
# --session-start starts one virtual display and one persistent wineserver
# that every scenario run afterwards uses (ctest runs it as a fixture);
# --session-stop ends them. Without a session a scenario starts its own and
# ends them when it is done. Wine's state lives in DIR/wine (--work).
#
# Exit code: 0 passed, 1 failed, 77 skipped (the scenario needs what this
# machine lacks, root say; only skip exits with it).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# Scenarios name folders in Cyrillic and Greek, and Wine takes the encoding of
# Linux file names from the locale: it must be UTF-8.
[ "$(locale charmap 2>/dev/null)" = UTF-8 ] || export LC_ALL=C.UTF-8
# shellcheck source=e2e/fixtures.sh
source "$here/fixtures.sh"
# shellcheck source=e2e/helpers.sh
source "$here/helpers.sh"
for group in "$here"/scenarios/*.sh; do
  # shellcheck source=/dev/null
  source "$group"
done

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

skipped=77
skip() {
  echo "SKIPPED $scenario: $*"
  exit "$skipped"
}

work='' shots='' driver='' program='' box_tests='' action=''
while [ $# -gt 0 ]; do
  case $1 in
  --work) work=$2; shift 2 ;;
  --shots) shots=$2; shift 2 ;;
  --driver) driver=$2; shift 2 ;;
  --program) program=$2; shift 2 ;;
  --box-tests) box_tests=$2; shift 2 ;;
  *) action=$1; shift ;;
  esac
done
if [ "$action" = --list ]; then
  declare -F | sed -n 's/^declare -f scenario_//p'
  exit 0
fi
if [ -z "$work" ] || [ -z "$action" ]; then
  echo "usage: $0 --work DIR --shots DIR --driver EXE --program EXE [--box-tests EXE] SCENARIO|--session-start|--session-stop" >&2
  exit 2
fi
mkdir -p "$work"
work=$(cd "$work" && pwd)
session_file=$work/session.env
# shellcheck source=scripts/wine-env.sh
source "$here/../scripts/wine-env.sh" "$work/wine"
# shellcheck source=scripts/wine-session.sh
source "$here/../scripts/wine-session.sh"

# Windows shows the focus mark and the access keys' underlines only once the
# keyboard is used, unless "Underline access keys" is on; Wine has that on.
# The prefix gets Windows' own default (UserPreferencesMask without 0x20 in
# its first byte), so the screenshots show what players see by default.
hide_keyboard_cues() {
  local key='HKCU\Control Panel\Desktop' mask first
  mask=$(wine reg query "$key" /v UserPreferencesMask </dev/null 2>/dev/null |
    tr -d '\r' | awk '$1 == "UserPreferencesMask" { print $3 }')
  [[ $mask =~ ^[0-9A-Fa-f]{4,}$ ]] || fail "no UserPreferencesMask in the Wine prefix"
  printf -v first '%02X' $((16#${mask:0:2} & ~0x20))
  [ "$first" = "${mask:0:2}" ] && return 0
  wine reg add "$key" /v UserPreferencesMask /t REG_BINARY /d "$first${mask:2}" /f \
    </dev/null >/dev/null 2>&1 || fail "could not turn the keyboard cues off in the Wine prefix"
}

# A display and a wineserver of this script's own, ended on the way out.
start_own() {
  trap stop_own EXIT
  start_xvfb "$work"
  wine_ensure_prefix
  start_wineserver
  hide_keyboard_cues
}

session_start() {
  # A session left by an interrupted run is ended first.
  session_stop
  start_own
  printf 'KS_SESSION_DISPLAY=%s\nKS_SESSION_XVFB=%s\nKS_SESSION_WINESERVER=%s\n' \
    "$DISPLAY" "$xvfb_pid" "$wineserver_pid" >"$session_file"
  trap - EXIT
  echo "session: display $DISPLAY, Xvfb $xvfb_pid, wineserver $wineserver_pid"
}

session_stop() {
  [ -f "$session_file" ] || return 0
  # shellcheck source=/dev/null
  source "$session_file"
  xvfb_pid=$KS_SESSION_XVFB wineserver_pid=$KS_SESSION_WINESERVER
  stop_own
  rm -f "$session_file"
}

# Uses the session when it is up; otherwise starts a display and a server of
# its own and ends them on the way out.
join_or_start() {
  if [ -f "$session_file" ]; then
    # shellcheck source=/dev/null
    source "$session_file"
    if is_process "$KS_SESSION_XVFB" Xvfb && is_process "$KS_SESSION_WINESERVER" wineserver; then
      export DISPLAY=$KS_SESSION_DISPLAY
      return 0
    fi
  fi
  start_own
}

case $action in
--session-start) session_start ;;
--session-stop) session_stop ;;
*)
  scenario=$action
  declare -F "scenario_$scenario" >/dev/null || fail "no scenario $scenario"
  if [ ! -f "$driver" ] || [ ! -f "$program" ]; then
    fail "driver or program missing: $driver $program"
  fi
  [ -z "$box_tests" ] || [ -f "$box_tests" ] || fail "the boxes' test program is missing: $box_tests"
  [ -n "$shots" ] || fail "no --shots folder"
  mkdir -p "$shots"
  case_dir=$work/scenarios/$scenario
  mod_w=''
  release_game_drive
  rm -rf "$case_dir"
  mkdir -p "$case_dir"
  mod=$case_dir/mod
  game=$case_dir/game
  game_w=$(ks_windows_path "$game/")
  join_or_start
  "scenario_$scenario"
  echo "PASS $scenario"
  ;;
esac
