#!/usr/bin/env bash
# Runs one end-to-end scenario: lays out a fresh mod folder and game folder,
# runs KSActivator.exe under Wine on a virtual display through the driver
# (e2e/driver.cpp), saves the screenshots the scenario asks for, and checks
# the folders on disk byte for byte against what the scenario expects.
#
#   run-e2e.sh --work DIR --shots DIR --driver EXE --program EXE SCENARIO
#   run-e2e.sh ... --session-start | --session-stop
#
# --session-start starts one virtual display and one persistent wineserver
# that every scenario run afterwards uses (ctest runs it as a fixture);
# --session-stop ends them. Without a session a scenario starts its own and
# ends them when it is done. Wine's state lives in DIR/wine (--work).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=e2e/fixtures.sh
source "$here/fixtures.sh"

work='' shots='' driver='' program='' action=''
while [ $# -gt 0 ]; do
  case $1 in
  --work) work=$2; shift 2 ;;
  --shots) shots=$2; shift 2 ;;
  --driver) driver=$2; shift 2 ;;
  --program) program=$2; shift 2 ;;
  *) action=$1; shift ;;
  esac
done
if [ -z "$work" ] || [ -z "$action" ]; then
  echo "usage: $0 --work DIR --shots DIR --driver EXE --program EXE SCENARIO|--session-start|--session-stop" >&2
  exit 2
fi
mkdir -p "$work"
work=$(cd "$work" && pwd)
session_file=$work/session.env
# shellcheck source=scripts/wine-env.sh
source "$here/../scripts/wine-env.sh" "$work/wine"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# True when PID is a live process whose name starts with NAME (a process id
# can be reused, so the name is checked before anything is done to it; Debian
# names the server wineserver64). A process that has ended and not yet been
# reaped counts as gone.
is_process() {
  local stat
  [ -n "$1" ] && stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
  [[ $stat =~ ^[0-9]+\ \((.*)\)\ ([A-Za-z]) ]] || return 1
  [[ ${BASH_REMATCH[1]} == "$2"* && ${BASH_REMATCH[2]} != Z ]]
}

# Starts Xvfb on a free display; sets DISPLAY and xvfb_pid.
start_xvfb() {
  local number_file=$work/xvfb.display
  rm -f "$number_file"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$number_file" \
    </dev/null >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  local _
  for _ in $(seq 100); do
    [ -s "$number_file" ] && break
    # Any name: just after the start the child may not be Xvfb yet, only
    # the shell that is about to become it.
    is_process "$xvfb_pid" "" || fail "Xvfb did not start (see $work/xvfb.log)"
    sleep 0.1
  done
  [ -s "$number_file" ] || fail "Xvfb gave no display number"
  DISPLAY=":$(tr -d '\n' <"$number_file")"
  export DISPLAY
}

# Starts a wineserver that stays up between Wine programs; sets
# wineserver_pid. Wine's own background services and desktop start here, with
# standard input and output on /dev/null so that they hold no test's pipe.
start_wineserver() {
  wineserver -f -p </dev/null >/dev/null 2>&1 &
  wineserver_pid=$!
  # A Wine program started before the server listens would start a server
  # of its own; the server holds its lock, then its socket, once it is ready.
  local _ fd
  for _ in $(seq 100); do
    is_process "$wineserver_pid" wineserver || break
    for fd in "/proc/$wineserver_pid/fd/"*; do
      [[ $(readlink "$fd" 2>/dev/null) == socket:* ]] && break 2
    done
    sleep 0.05
  done
  sleep 0.1
  wine wineboot </dev/null >/dev/null 2>&1 || true
  is_process "$wineserver_pid" wineserver || fail "the wineserver did not stay up"
}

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

# Ends the Wine programs of our prefix and its server, then the display, each
# only if this script started it.
stop_own() {
  if is_process "${wineserver_pid:-}" wineserver; then
    wineserver -k </dev/null >/dev/null 2>&1 || true
    local _
    for _ in $(seq 50); do
      is_process "$wineserver_pid" wineserver || break
      sleep 0.1
    done
    is_process "$wineserver_pid" wineserver && kill "$wineserver_pid"
  fi
  if is_process "${xvfb_pid:-}" Xvfb; then
    kill "$xvfb_pid"
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  return 0
}

session_start() {
  # A session left by an interrupted run is ended first.
  session_stop
  trap stop_own EXIT
  start_xvfb
  wine_ensure_prefix
  start_wineserver
  hide_keyboard_cues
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
  trap stop_own EXIT
  start_xvfb
  wine_ensure_prefix
  start_wineserver
  hide_keyboard_cues
}

# ---- running the driver ------------------------------------------------------

# A text for a driver script: backslashes and double quotes escaped.
esc() { ks_driver_text "$1"; }

# drive NAME: runs the driver with the steps read from standard input against
# the program, which lies in $mod as a player has it (the program works in its
# own folder) and is started there, or in $start_in when that is set.
# Screenshots asked for by a "shot" step are saved as
# $shots/<scenario>-<shot>.png. The program's file is in $mod only while the
# driver runs, so that the checks of the folders afterwards do not see it.
drive() {
  local steps=$case_dir/$1.steps status=0
  cat >"$steps"
  echo "--- driver: $1"
  cp "$program" "$mod/KSActivator.exe"
  local exe=$mod/KSActivator.exe
  [ -z "${mod_w:-}" ] || exe="$mod_w\\KSActivator.exe"
  ks_drive "$driver" "$exe" "${start_in:-${mod_w:-$mod}}" "$steps" "$case_dir" \
    "$shots/$scenario-" || status=$?
  rm -f "$mod/KSActivator.exe"
  [ "$status" = 0 ] || fail "the driver reported a failure (steps: $steps)"
}

# ---- checks on disk ----------------------------------------------------------

# same_tree EXPECTED ACTUAL: the same files and folders, byte for byte. The
# record an activation writes into the backup folder holds stamps and digests
# that no plain file operation makes: where the expected tree has one (a
# placeholder), the actual tree must have it, there and nowhere else, and its
# bytes are left to the program.
same_tree() {
  local excluded=() others
  if [ -f "$1/$record" ]; then
    [ -s "$2/$record" ] || fail "$2 has no record of the activation ($record)"
    others=$(cd "$2" && find . -name "${record##*/}" ! -path "./$record")
    [ -z "$others" ] || fail "a record where none belongs in $2: $others"
    excluded=(-x "${record##*/}")
  fi
  if ! diff -r "${excluded[@]}" "$1" "$2"; then
    echo "expected (left) and actual (right) differ; listings:" >&2
    (cd "$1" && find . | sort) >"$case_dir/expected.list"
    (cd "$2" && find . | sort) >"$case_dir/actual.list"
    diff "$case_dir/expected.list" "$case_dir/actual.list" >&2 || true
    fail "$2 is not as expected"
  fi
  echo "ok   $2 matches the expected tree byte for byte"
}

record='data/backup of sfx/KSActivator.rec'

# What activation must make of a mod folder and a game folder, done with plain
# file operations on copies: expect_activated MOD GAME
expect_activated() {
  local m=$1 g=$2 name list
  mkdir -p "$g/data/backup of sfx" "$g/data/3ddata/buildings" "$g/data/3ddata/textures" \
    "$g/data/3ddata/units" "$g/data/model" "$g/data/strings"
  echo 'the record of the activation, made by the program' >"$g/$record"
  for list in "${KS_SOUND_LISTS[@]}"; do
    # The saved copy of the Ordos list is named as the backup table has it.
    local saved=$list
    [ "$list" = ORDOSSFX.txt ] && saved=OrdosSFX.txt
    cp "$g/data/sfx/$list" "$g/data/backup of sfx/$saved"
  done
  move_present() {
    local folder=$1
    shift
    for name in "$@"; do
      [ -f "$m/$name" ] && mv "$m/$name" "$g/$folder/$name"
    done
    return 0
  }
  move_present data/3ddata/buildings "${KS_BUILDINGS[@]}"
  move_present data/3ddata/textures "${KS_TEXTURES[@]}"
  move_present data/3ddata/units "${KS_UNITS[@]}"
  move_present data/model "${KS_MODELS[@]}"
  for name in "${KS_SOUNDS[@]}"; do
    # A game file of the same name that is not a sound list is saved as it
    # is, by moving it.
    if [ -f "$g/data/sfx/$name" ] && [ ! -f "$g/data/backup of sfx/$name" ]; then
      mv "$g/data/sfx/$name" "$g/data/backup of sfx/$name"
    fi
    cp "$m/$name" "$g/data/sfx/$name"
  done
  move_present data/strings "${KS_STRINGS[@]}"
  set_state "$m" Active
}

# The mod and game folders are as activating the copies under TREE (its mod
# and game folders, changed in place) makes them: expect_folders_activated TREE
expect_folders_activated() {
  expect_activated "$1/mod" "$1/game"
  same_tree "$1/mod" "$mod"
  same_tree "$1/game" "$game"
}

# set_state MOD STATE: KSinfo.dat with another line 1, every other line kept.
set_state() {
  local rest
  rest=$(tail -n +2 "$1/KSinfo.dat" | base64)
  { ks_crlf "$2"; base64 -d <<<"$rest"; } >"$1/KSinfo.dat"
}

# set_game_line MOD LINE: KSinfo.dat with another line 2.
set_game_line() {
  local first rest
  first=$(head -n 1 "$1/KSinfo.dat" | tr -d '\r')
  rest=$(tail -n +3 "$1/KSinfo.dat" | base64)
  { ks_crlf "$first" "$2"; base64 -d <<<"$rest"; } >"$1/KSinfo.dat"
}

# Fresh folders for the scenario: $mod with KSinfo.dat naming $game (or the
# given line 2) and the state given, $game, and saved copies in $orig.
lay_out() {
  local game_line=${1:-$game_w} state=${2:-Unactive}
  ks_lay_out_mod_folder "$mod" "$game_line" "$state"
  ks_lay_out_game_folder "$game"
  snapshot orig
}

# snapshot NAME: a copy of both folders in $case_dir/NAME/{mod,game}.
snapshot() {
  rm -rf "${case_dir:?}/$1"
  mkdir -p "$case_dir/$1"
  cp -a "$mod" "$case_dir/$1/mod"
  [ -d "$game" ] && cp -a "$game" "$case_dir/$1/game"
  return 0
}

# ---- the scenarios -----------------------------------------------------------
# Texts as the boxes show them: the program shows each "\n\r" of its texts as
# the usual line break "\r\n", so the expected texts below hold "\r\n" there.

# Activates in a run of the program of its own, as a player would before
# coming back to it later.
activate_in_a_run_of_its_own() {
  drive activate <<EOF
start
click Activate
expect-message Mod activated succesfully!
ok
close
expect-exit 0
EOF
}

# deactivate_back_as_before [RUN [TREES]]: deactivates in a run of the
# program of its own (named RUN, "deactivate" by default), and checks that
# both folders are as TREES holds them (mod/ and game/; by default
# $case_dir/orig, as they were before the activation).
deactivate_back_as_before() {
  local trees=${2:-$case_dir/orig}
  drive "${1:-deactivate}" <<EOF
start
expect-label StatusLabel Active
click Deactivate
expect-message Mod deactivated!
ok
expect-label StatusLabel Unactive
close
expect-exit 0
EOF
  same_tree "$trees/mod" "$mod"
  same_tree "$trees/game" "$game"
}

report_header='The following errors occured: \r\n'
missing_entry() { printf 'Could not move: \\"%s\\". File not found!\\r\\n' "$1"; }
game_folder_message() {
  printf 'Could not find the game folder \\"%s\\". Nothing was changed.\\r\\nTo choose the game folder again, start this program again: it asks where the game is.' \
    "$(esc "$1")"
}
# The first line of the question asked again for an answer that is not the
# game, and for a recorded folder that is not (asked_again_line FOLDER).
not_the_game="This folder does not hold the game: it has no data\\sfx\\ with the game's sound lists. Choose the folder the game is installed in, the one that holds its data folder."
asked_again_line() {
  printf 'The game folder recorded in "KSinfo.dat", "%s", does not hold the game (it has no data\\sfx\\ with the game'"'"'s sound lists): choose it again.' "$1"
}

# First start with no game folder recorded: the input box asks, the typed
# answer is recorded as line 2; the window shows its labels, is centred, and
# a second start does not ask again.
scenario_first-start-typed() {
  lay_out '[Empty]'
  drive first-run <<EOF
start
expect-input
expect-label StatusLabel Unactive
shot input-box
type $(esc "$game_w")
ok
expect-label StatusTextLabel The mod appears to be:
expect-label StatusLabel Unactive
expect-label MainFormPromptMessage Do you want to activate or \n\rdeactivate the Kestrane mod?
expect-layout
shot main-window
click-close-box
expect-exit 0
start
expect-label StatusLabel Unactive
expect-no-box
close
expect-exit 0
EOF
  set_game_line "$case_dir/orig/mod" "$game_w"
  same_tree "$case_dir/orig/mod" "$mod"
  same_tree "$case_dir/orig/game" "$game"
}

# First start, and the user cancels the input box: "C:\" is recorded.
scenario_first-start-cancel() {
  lay_out '[Empty]'
  drive first-run <<EOF
start
expect-input
type $(esc "D:\\Games\\")
cancel
expect-label StatusLabel Unactive
expect-no-box
close
expect-exit 0
EOF
  set_game_line "$case_dir/orig/mod" "C:\\"
  same_tree "$case_dir/orig/mod" "$mod"
}

# Activate with every listed file in the mod folder.
scenario_activate() {
  lay_out
  drive activate <<EOF
start
expect-label StatusLabel Unactive
click Activate
expect-message Mod activated succesfully!
shot message
ok
expect-label StatusLabel Active
close
expect-exit 0
EOF
  expect_folders_activated "$case_dir/orig"
}

# The buttons from the keyboard alone: the first one has the focus when the
# window shows, Tab and Shift+Tab move it, Space presses on release, Enter at
# once, Alt and the access key press its button; each runs the command the
# mouse runs. Screen readers see push buttons named by their captions.
scenario_keyboard() {
  lay_out
  drive tab-and-space <<EOF
start
expect-focus Activate
expect-accessible Activate
expect-accessible Deactivate
key tab
expect-focus Deactivate
shot focus-deactivate
key shift+tab
expect-focus Activate
shot focus-activate
key-down space
shot space-held
expect-no-box
key-up space
expect-message Mod activated succesfully!
ok
expect-label StatusLabel Active
expect-focus Activate
close
expect-exit 0
EOF
  cp -a "$case_dir/orig" "$case_dir/activated"
  expect_folders_activated "$case_dir/activated"
  drive tab-and-enter <<EOF
start
expect-label StatusLabel Active
key tab
expect-focus Deactivate
key-down enter
expect-message Mod deactivated!
key-up enter
ok
expect-label StatusLabel Unactive
expect-focus Deactivate
close
expect-exit 0
EOF
  same_tree "$case_dir/orig/mod" "$mod"
  same_tree "$case_dir/orig/game" "$game"
  drive access-keys <<EOF
start
key-down alt
shot access-keys
key a
key-up alt
expect-message Mod activated succesfully!
ok
expect-label StatusLabel Active
close
expect-exit 0
EOF
  same_tree "$case_dir/activated/mod" "$mod"
  same_tree "$case_dir/activated/game" "$game"
  drive access-key-d <<EOF
start
key alt+d
expect-message Mod deactivated!
ok
expect-label StatusLabel Unactive
close
expect-exit 0
EOF
  same_tree "$case_dir/orig/mod" "$mod"
  same_tree "$case_dir/orig/game" "$game"
}

# Activate with two listed files missing: both are reported, in the order of
# KSinfo.dat; everything else is moved and the state is recorded all the same.
scenario_activate-missing-files() {
  lay_out
  rm "$mod/KS_Palace.xbf" "$mod/KS_Sardaukar.xbf"
  snapshot orig
  drive activate <<EOF
start
click Activate
expect-message ${report_header}$(missing_entry KS_Palace.xbf)$(missing_entry KS_Sardaukar.xbf)
shot report
ok
expect-label StatusLabel Active
close
expect-exit 0
EOF
  expect_folders_activated "$case_dir/orig"
}

# Activate in one run, Deactivate in the next: both folders come back exactly
# as they were.
scenario_round-trip() {
  lay_out
  activate_in_a_run_of_its_own
  cp -a "$case_dir/orig" "$case_dir/expected"
  expect_folders_activated "$case_dir/expected"
  drive deactivate <<EOF
start
expect-label StatusLabel Active
click Deactivate
expect-message Mod deactivated!
ok
expect-label StatusLabel Unactive
click-close-box
expect-exit 0
EOF
  same_tree "$case_dir/orig/mod" "$mod"
  same_tree "$case_dir/orig/game" "$game"
}

# A file that cannot be moved back is reported by Deactivate; everything else
# goes back and the state is recorded as not active.
scenario_deactivate-missing-file() {
  lay_out
  activate_in_a_run_of_its_own
  rm "$game/data/3ddata/units/KS_Sardaukar.xbf"
  drive deactivate <<EOF
start
click Deactivate
expect-message ${report_header}$(missing_entry KS_Sardaukar.xbf)
ok
expect-label StatusLabel Unactive
close
expect-exit 0
EOF
  rm "$case_dir/orig/mod/KS_Sardaukar.xbf"
  same_tree "$case_dir/orig/mod" "$mod"
  same_tree "$case_dir/orig/game" "$game"
}

# Activate while active changes nothing: in particular the saved sound lists
# keep the game's versions, not the mod's.
scenario_guard-already-active() {
  lay_out
  drive activate-twice <<EOF
start
click Activate
expect-message Mod activated succesfully!
ok
click Activate
expect-message Mod is already active!
ok
expect-label StatusLabel Active
close
expect-exit 0
EOF
  expect_folders_activated "$case_dir/orig"
}

# Deactivate while not active changes nothing: before any activation, and
# after a round trip (when it would delete the game's own sound list named
# in the sound section, with no backup to bring it back).
scenario_guard-not-active() {
  lay_out
  drive deactivate-unactive <<EOF
start
click Deactivate
expect-message Mod is not active!
ok
expect-label StatusLabel Unactive
click Activate
expect-message Mod activated succesfully!
ok
click Deactivate
expect-message Mod deactivated!
ok
click Deactivate
expect-message Mod is not active!
ok
expect-label StatusLabel Unactive
close
expect-exit 0
EOF
  same_tree "$case_dir/orig/mod" "$mod"
  same_tree "$case_dir/orig/game" "$game"
}

# A recorded game folder that is not there: asked again at the start, saying
# why; cancelled, "C:\" is recorded, and both commands say which folder they
# looked for and change nothing (nor create the folder).
scenario_guard-no-game-folder() {
  local missing=$case_dir/no-such-game/
  local missing_w
  missing_w=$(ks_windows_path "$missing")
  lay_out "$missing_w"
  drive commands <<EOF
start
expect-input-after $(esc "$(asked_again_line "$missing_w")")
shot asked-again
cancel
click Activate
expect-message $(game_folder_message "C:\\data\\sfx\\")
ok
expect-label StatusLabel Unactive
click Deactivate
expect-message $(game_folder_message "C:\\data\\sfx\\")
ok
close
expect-exit 0
EOF
  set_game_line "$case_dir/orig/mod" "C:\\"
  same_tree "$case_dir/orig/mod" "$mod"
  same_tree "$case_dir/orig/game" "$game"
  [ ! -e "$missing" ] || fail "the missing game folder was created"
}

# A read-only KSinfo.dat (a mod unpacked from a CD, say): Activate says which
# file and what to do before it changes anything; once the attribute is
# cleared, the same button activates.
scenario_read-only-info-file() {
  lay_out
  chmod a-w "$mod/KSinfo.dat"
  drive activate <<EOF
start
click Activate
expect-error File access denied.\r\nFile: \"$(esc "$(ks_windows_path "$mod/KSinfo.dat")")\"\r\nThe file is read-only, or Windows does not let you change it: clear \"Read-only\" in its Properties, or start this program with \"Run as administrator\".\r\nNothing was changed: press Activate again once that is done.
shot refused
ok
expect-label StatusLabel Unactive
close
expect-exit 0
EOF
  chmod u+w "$mod/KSinfo.dat"
  same_tree "$case_dir/orig/mod" "$mod"
  same_tree "$case_dir/orig/game" "$game"
  activate_in_a_run_of_its_own
  expect_folders_activated "$case_dir/orig"
}

# No KSinfo.dat: its own message, then the error box; the label reads
# "Unactive", no game folder is known, and the commands change nothing.
scenario_missing-info-file() {
  lay_out
  rm "$mod/KSinfo.dat"
  snapshot orig
  drive start <<EOF
start
expect-message Could not find: \"KSinfo.dat\", extract it from the Kestrane mod zip-file, and put it in the same folder as this \"KSActivator.exe\".
ok
expect-error $(missing_info_error)
shot error-box
ok
expect-label StatusLabel Unactive
click Activate
expect-message $(game_folder_message "data\\sfx\\")
ok
close
expect-exit 0
EOF
  same_tree "$case_dir/orig/mod" "$mod"
  same_tree "$case_dir/orig/game" "$game"
}

# ---- what the boxes show the player -------------------------------------------

# The error box at a start without KSinfo.dat: the file with its full path,
# and how to go on.
missing_info_error() {
  printf 'File not found.\\r\\nFile: \\"%s\\"\\r\\nClose this window, put that right and start KSActivator.exe again: until then Activate and Deactivate cannot find the game.' \
    "$(esc "$(ks_windows_path "$mod/KSInfo.dat")")"
}

# with_missing_entries MOD COUNT [WIDTH]: COUNT more buildings listed in
# KSinfo.dat that the mod folder lacks, each name padded to WIDTH characters;
# prints the report that Activate gives for them, as the report box shows it.
with_missing_entries() {
  local info=$1/KSinfo.dat count=$2 width=${3:-0}
  local names
  names=$(seq -f 'Missing%05g' "$count" |
    awk -v w="$width" '{ while (length($0) < w) $0 = $0 "x"; print $0 ".xbf" }')
  # sed adds the carriage return at the end of every line, not only the last.
  # shellcheck disable=SC2001
  { head -n 3 "$info"; sed 's/$/\r/' <<<"$names"; tail -n +4 "$info"; } >"$info.new"
  mv "$info.new" "$info"
  printf 'The following errors occured: \r\n'
  # shellcheck disable=SC2001
  sed 's/.*/Could not move: "&". File not found!\r/' <<<"$names"
}

# A report of 10,000 entries (a mod unpacked into the wrong folder) opens in
# the report box: all of it there, its first line showing, its last line
# showing once scrolled to the end; OK closes it and the state is recorded.
scenario_long-report() {
  lay_out
  with_missing_entries "$mod" 10000 >"$case_dir/report.txt"
  snapshot orig
  drive activate <<EOF
start
click Activate
expect-report-file $(ks_windows_path "$case_dir/report.txt")
shot report-top
scroll-report-end
shot report-end
ok
expect-label StatusLabel Active
close
expect-exit 0
EOF
  expect_folders_activated "$case_dir/orig"
}

# Three failed moves, but of names so long that the message box would be
# taller than the screen: the report box shows them.
scenario_wide-report() {
  lay_out
  with_missing_entries "$mod" 3 240 >"$case_dir/report.txt"
  snapshot orig
  drive activate <<EOF
start
click Activate
expect-report-file $(ks_windows_path "$case_dir/report.txt")
shot report
ok
close
expect-exit 0
EOF
  expect_folders_activated "$case_dir/orig"
}

# A game sound list held open by another program: the error box names it and
# says what to do, and nothing is changed; once it is let go, Activate goes
# through.
scenario_error-held-file() {
  lay_out
  local list_w
  list_w=$(ks_windows_path "$game/data/sfx/AtreidesSFX.txt")
  drive activate <<EOF
start
hold $(esc "$list_w")
click Activate
expect-error-start I/O error 32.\r\nFile: \"$(esc "$list_w")\"\r\nThe file is in use by another program: close the game, or the editor that holds it.
shot error-box
ok
expect-label StatusLabel Unactive
release
click Activate
expect-message Mod activated succesfully!
ok
close
expect-exit 0
EOF
  expect_folders_activated "$case_dir/orig"
}

# repeat CHARACTER COUNT: the character COUNT times.
repeat() { printf '%*s' "$2" '' | tr ' ' "$1"; }

# insert_entry INFO MARKER ENTRY: KSinfo.dat with ENTRY as the last line
# before the section marker MARKER.
insert_entry() {
  local info=$1 at
  at=$(grep -n -x -F "$2"$'\r' "$info" | head -n 1 | cut -d: -f1)
  [ -n "$at" ] || fail "no $2 in $info"
  { head -n $((at - 1)) "$info"; ks_crlf "$3"; tail -n +"$at" "$info"; } >"$info.new"
  mv "$info.new" "$info"
}

# A damaged KSinfo.dat with an entry of 100,000 characters in the sound
# section and one in the buildings section, past any path Windows takes: no
# such file can exist, so each counts as missing, as any missing file does
# (the building is reported, in the report box; a missing sound file is
# passed over). Everything else is activated, and Deactivate gives both
# folders back byte for byte.
scenario_too-long-entries() {
  lay_out
  local building
  building=$(repeat B 100000).xbf
  insert_entry "$mod/KSinfo.dat" '<textures>' "$building"
  insert_entry "$mod/KSinfo.dat" '<strings>' "$(repeat S 100000).wav"
  snapshot orig
  printf 'The following errors occured: \r\nCould not move: "%s". File not found!\r\n' \
    "$building" >"$case_dir/report.txt"
  drive activate <<EOF
start
click Activate
expect-report-file $(ks_windows_path "$case_dir/report.txt")
shot report
ok
expect-label StatusLabel Active
close
expect-exit 0
EOF
  cp -a "$case_dir/orig" "$case_dir/expected"
  expect_folders_activated "$case_dir/expected"
  # Deactivate takes out what the record says went in: the entry that never
  # went in is not reported again.
  deactivate_back_as_before
}

# An error box whose text is too wide for the message box: a sound file whose
# path fits the game's sound folder but not the backup folder stops Activate
# up front, and the box names a path of 260 characters or more that no line
# break can split. The report box shows it whole, with the error icon.
scenario_long-error() {
  lay_out
  # "data\sfx\" is 9 characters, "data\backup of sfx\" 19.
  local length=$((259 - ${#game_w} - 9)) entry
  [ "$length" -ge 100 ] || fail "the work folder's path is too long for this scenario"
  entry=$(repeat L $((length - 4))).wav
  insert_entry "$mod/KSinfo.dat" '<strings>' "$entry"
  snapshot orig
  drive activate <<EOF
start
click Activate
expect-error-report I/O error 206.\r\nFile: \"$(esc "${game_w}data\\backup of sfx\\$entry")\"\r\nIts path is too long for Windows: move the game or the mod to a folder with a shorter path.\r\nNothing was changed: press Activate again once that is done.
shot error-box
ok
expect-label StatusLabel Unactive
close
expect-exit 0
EOF
  same_tree "$case_dir/orig/mod" "$mod"
  same_tree "$case_dir/orig/game" "$game"
}

# The game folder answered as Explorer's "Copy as path" gives it, pasted with
# blanks around it: recorded without them and the quotes, with its final
# backslash.
scenario_first-start-quoted() {
  lay_out '[Empty]'
  drive first-run <<EOF
start
expect-input
type $(esc "  \"${game_w%\\}\" ")
ok
expect-label StatusLabel Unactive
click Activate
expect-message Mod activated succesfully!
ok
close
expect-exit 0
EOF
  set_game_line "$case_dir/orig/mod" "$game_w"
  expect_folders_activated "$case_dir/orig"
}

# ---- the command line ---------------------------------------------------------
# "KSActivator.exe /activate" or "/deactivate" does what the button does, with
# the same boxes and no main window (the driver fails any step while one
# shows), and ends when its last box is closed; "/quiet" shows no box and asks
# nothing. Exit code: 0 done, 1 nothing to do, 2 refused or stopped part-way.

# boxes QUIET STEP...: the steps, one a line, for a run that shows its boxes;
# none for a quiet one (QUIET is "/quiet").
boxes() {
  [ "$1" = /quiet ] && return 0
  shift
  printf '%s\n' "$@"
}

# Fresh folders for the next case of a table.
lay_out_afresh() {
  rm -rf "$mod" "$game"
  lay_out "$@"
}

activated_message='Mod activated succesfully!'

# The cases, each run as "/activate" (or "/deactivate") and with "/quiet"
# added: command_case_NAME QUIET lays out the folders, runs it and checks the
# folders and the exit code.

# Done: every file moved, "Active" recorded.
command_case_done() {
  lay_out_afresh
  drive "done${1:+-quiet}" <<EOF
start /activate $1
$(boxes "$1" "expect-message $activated_message" ok)
expect-exit 0
EOF
  expect_folders_activated "$case_dir/orig"
}

# Nothing to do: Activate on an active mod, Deactivate on one that is not.
command_case_already-active() {
  lay_out_afresh
  drive "already-active${1:+-quiet}" <<EOF
start /activate /quiet
expect-exit 0
start /activate $1
$(boxes "$1" 'expect-message Mod is already active!' ok)
expect-exit 1
EOF
  expect_folders_activated "$case_dir/orig"
}

command_case_not-active() {
  lay_out_afresh
  drive "not-active${1:+-quiet}" <<EOF
start /deactivate $1
$(boxes "$1" 'expect-message Mod is not active!' ok)
expect-exit 1
EOF
  same_tree "$case_dir/orig/mod" "$mod"
  same_tree "$case_dir/orig/game" "$game"
}

# Refused up front: a read-only KSinfo.dat; nothing changed.
command_case_refused() {
  lay_out_afresh
  chmod a-w "$mod/KSinfo.dat"
  drive "refused${1:+-quiet}" <<EOF
start /activate $1
$(boxes "$1" "expect-error File access denied.\r\nFile: \"$(esc "$(ks_windows_path "$mod/KSinfo.dat")")\"\r\nThe file is read-only, or Windows does not let you change it: clear \"Read-only\" in its Properties, or start this program with \"Run as administrator\".\r\nNothing was changed: press Activate again once that is done." ok)
expect-exit 2
EOF
  chmod u+w "$mod/KSinfo.dat"
  same_tree "$case_dir/orig/mod" "$mod"
  same_tree "$case_dir/orig/game" "$game"
}

# No game folder recorded yet: the first-start question comes as it does for
# the window, and the answer is recorded; quiet, nothing is asked and the
# command is refused, changing nothing.
command_case_game-folder-not-recorded() {
  lay_out_afresh '[Empty]'
  if [ "$1" = /quiet ]; then
    drive not-recorded-quiet <<EOF
start /activate /quiet
expect-exit 2
EOF
    same_tree "$case_dir/orig/mod" "$mod"
    same_tree "$case_dir/orig/game" "$game"
    return
  fi
  drive not-recorded <<EOF
start /activate
expect-input
type $(esc "$game_w")
ok
expect-message $activated_message
ok
expect-exit 0
EOF
  set_game_line "$case_dir/orig/mod" "$game_w"
  expect_folders_activated "$case_dir/orig"
}

# Stopped part-way: a temporary file in the game's sound folder, left by an
# interrupted run, is held open by another program, which no check up front
# looks at: the backup is made and the models are in the game when the first
# sound copy cannot be written. Once it is let go, the command again finishes
# the activation.
command_case_stopped-part-way() {
  lay_out_afresh
  local partial=$game/data/sfx/KSActivator.tmp
  printf 'a partial copy left by an interrupted run' >"$partial"
  snapshot orig
  drive "stopped${1:+-quiet}" <<EOF
hold $(esc "$(ks_windows_path "$partial")")
start /activate $1
$(boxes "$1" "expect-error I/O error 32.\r\nFile: \"$(esc "$(ks_windows_path "$partial")")\"\r\nThe file is in use by another program: close the game, or the editor that holds it.\r\nThe activation stopped part-way. Press Activate again once the cause is gone, or Deactivate to undo it." ok)
expect-exit 2
release
EOF
  # Everything up to the sound copies, and nothing after.
  local expected=$case_dir/stopped
  rm -rf "$expected"
  cp -a "$case_dir/orig" "$expected"
  expect_activated "$expected/mod" "$expected/game"
  rm "$expected/game/data/sfx/"{KS_Sounds.txt,Palace_Ready.wav}
  cp "$case_dir/orig/game/data/sfx/GeneralSFX.txt" "$expected/game/data/sfx/"
  mv "$expected/game/data/strings/KS_Strings.txt" "$expected/mod/"
  set_state "$expected/mod" Unactive
  same_tree "$expected/mod" "$mod"
  same_tree "$expected/game" "$game"
  drive "again${1:+-quiet}" <<EOF
start /activate /quiet
expect-exit 0
EOF
  rm "$case_dir/orig/game/data/sfx/KSActivator.tmp"
  expect_folders_activated "$case_dir/orig"
}

command_cases=('done' already-active not-active refused game-folder-not-recorded stopped-part-way)

# Every case with its boxes and quiet.
scenario_command-line() {
  local case quiet
  for case in "${command_cases[@]}"; do
    for quiet in '' /quiet; do
      echo "--- case $case ${quiet:-(with its boxes)}"
      "command_case_$case" "$quiet"
    done
  done
}

# The switches: "/?" lists them; a command line not understood changes
# nothing and says so (quiet, it says nothing); letter case and "-" do not
# matter.
scenario_command-line-switches() {
  lay_out
  local help
  help="KSActivator.exe switches the Kestrane mod on and off. It works in its own folder, the mod's, wherever it is started from. Without a switch it shows the window with its two buttons.\r\n\r\n/activate: what the Activate button does\r\n/deactivate: what the Deactivate button does\r\n/gamefolder \\\"PATH\\\": records PATH as the game folder, if it holds the game; put it before /activate or /deactivate to do both\r\nAdd /quiet to show no box and ask nothing (the game folder must have been chosen once, or be the one game found).\r\n\r\nExit code: 0 done, 1 nothing to do (already active, or not active), 2 refused or stopped part-way, 3 done but files could not be moved (the report lists them)."
  # A command line not understood, and what its box says before the list of
  # switches (nothing: no box, it is quiet).
  local invalid=(
    '/bogus|Unknown switch \"/bogus\".'
    '/activate -DEACTIVATE|\"/activate\" and \"/deactivate\" cannot go together.'
    '/activate /bogus /quiet|'
    '/quiet|'
  )
  local run problem
  {
    printf 'start /?\nexpect-message %s\nshot help\nok\nexpect-exit 0\n' "$help"
    for run in "${invalid[@]}"; do
      problem=${run#*|}
      echo "start ${run%%|*}"
      if [ -n "$problem" ]; then
        printf 'expect-message %s Nothing was changed.\\r\\n\\r\\n%s\nok\n' "$problem" "$help"
      fi
      echo 'expect-exit 2'
    done
  } | drive switches
  same_tree "$case_dir/orig/mod" "$mod"
  same_tree "$case_dir/orig/game" "$game"
  drive letter-case <<EOF
start -ACTIVATE -Quiet
expect-exit 0
EOF
  expect_folders_activated "$case_dir/orig"
}

# "Run as administrator" as Windows' shell does it (ShellExecuteEx, verb
# "runas", in the mod folder, with the switch): the program does the command
# there, quietly or with its boxes.
scenario_command-line-runas() {
  lay_out
  drive runas-activate <<EOF
runas /activate /quiet
expect-exit 0
EOF
  cp -a "$case_dir/orig" "$case_dir/expected"
  expect_folders_activated "$case_dir/expected"
  drive runas-deactivate <<EOF
runas /deactivate
expect-message Mod deactivated!
ok
expect-exit 0
EOF
  same_tree "$case_dir/orig/mod" "$mod"
  same_tree "$case_dir/orig/game" "$game"
}

# A game file Windows does not let this player change, though it is not
# read-only: the program, run without administrator rights, offers to start
# again as administrator. Under Wine every program runs as administrator, so
# the driver starts it with its limited token; the refused file is one Linux
# makes immutable (chattr +i, as root): opening it to change it fails with
# "access denied".
immutable=''
release_immutable() {
  if [ -n "$immutable" ] && [ -e "$immutable" ]; then
    chattr -i "$immutable"
  fi
  return 0
}

# Called for the driver's "request" steps.
ks_on_request() {
  case $1 in
  grant-rights) release_immutable ;;
  *)
    echo "unknown request $1" >&2
    return 1
    ;;
  esac
}

scenario_command-line-administrator() {
  lay_out
  immutable=$game/data/sfx/Palace_Ready.wav
  trap 'release_immutable; stop_own' EXIT
  if ! chattr +i "$immutable" 2>/dev/null; then
    immutable=''
    echo "SKIPPED $scenario: chattr +i needs root and a file system that has it"
    exit "$skipped"
  fi
  local question
  question="File access denied.\r\nFile: \"$(esc "$(ks_windows_path "$immutable")")\"\r\nThe file is read-only, or Windows does not let you change it: clear \"Read-only\" in its Properties, or start this program with \"Run as administrator\".\r\nWindows lets only an administrator change the game's files. Start this program again as administrator and Activate? (No changes nothing.)"
  # Quiet: nothing asked, refused. No: refused. (Yes while the file stays
  # refused is not played: Wine starts the program again with the limited
  # token, so it asks again where Windows would run it as administrator.)
  drive refused <<EOF
start-limited /activate /quiet
expect-exit 2
start-limited /activate
expect-question $question
shot question
no
expect-exit 2
EOF
  same_tree "$case_dir/orig/mod" "$mod"
  same_tree "$case_dir/orig/game" "$game"
  # The administrator may change the file: Yes activates, and the first
  # program ends with the exit code of the second.
  drive granted <<EOF
start-limited /activate
expect-question $question
request grant-rights
yes
expect-message $activated_message
ok
expect-exit 0
EOF
  expect_folders_activated "$case_dir/orig"
}

# ---- started in another folder ------------------------------------------------

# A shortcut's "Start in", a launcher or a scheduled task starts the program
# in another folder, here one with a KSinfo.dat of its own: the program works
# in its own folder, the mod folder, all the same, the window and the command
# line alike, and the other folder stays as it was.
scenario_started-elsewhere() {
  lay_out
  local elsewhere=$case_dir/elsewhere start_in
  rm -rf "$elsewhere" "$case_dir/elsewhere-orig" "$case_dir/activated"
  mkdir -p "$elsewhere"
  ks_info_text Active '[Empty]' >"$elsewhere/KSinfo.dat"
  cp -a "$elsewhere" "$case_dir/elsewhere-orig"
  start_in=$(ks_windows_path "$elsewhere")
  drive activate <<EOF
start
expect-label StatusLabel Unactive
click Activate
expect-message Mod activated succesfully!
ok
expect-label StatusLabel Active
close
expect-exit 0
EOF
  cp -a "$case_dir/orig" "$case_dir/activated"
  expect_folders_activated "$case_dir/activated"
  drive deactivate-quiet <<EOF
start /deactivate /quiet
expect-exit 0
EOF
  same_tree "$case_dir/orig/mod" "$mod"
  same_tree "$case_dir/orig/game" "$game"
  same_tree "$case_dir/elsewhere-orig" "$elsewhere"
}

# ---- KSinfo.dat saved as "Unicode" ---------------------------------------------

# KSinfo.dat saved by Notepad as "Unicode" (UTF-16 with its mark), listing
# one more building whose name the ANSI code page lacks: line 2 "[Empty]"
# asks for the game folder, Activate moves every other file and reports that
# one with the reason, showing the character as "?", and the file stays
# UTF-16 with "Active" on line 1.
scenario_info-file-in-unicode() {
  lay_out '[Empty]'
  local info=$mod/KSinfo.dat
  {
    printf '\xff\xfe'
    { head -n 3 "$info"; printf '\xce\xa9mega.xbf\r\n'; tail -n +4 "$info"; } | iconv -f UTF-8 -t UTF-16LE
  } >"$info.new"
  mv "$info.new" "$info"
  drive activate <<EOF
start
expect-input
type $(esc "$game_w")
ok
expect-label StatusLabel Unactive
click Activate
expect-message ${report_header}Could not move: \"?mega.xbf\". Its name has a character (shown as \"?\") that this program cannot use in a file name on this Windows: give the file a name without it, in the mod folder and in \"KSinfo.dat\".\r\n
shot report
ok
close
expect-exit 0
EOF
  [ "$(head -c 2 "$info" | od -An -tx1 | tr -d ' ')" = fffe ] || fail "KSinfo.dat lost its mark"
  local lines
  lines=$(tail -c +3 "$info" | iconv -f UTF-16LE -t UTF-8 | head -n 4 | tr -d '\r' | tr '\n' '|')
  [ "$lines" = "Active|$game_w|Kestrane mod file list|$(printf '\xce\xa9')mega.xbf|" ] ||
    fail "KSinfo.dat after Activate: $lines"
  echo "ok   KSinfo.dat stays UTF-16, line 1 Active, line 2 the game folder"
  for name in "${KS_BUILDINGS[@]}"; do
    [ -f "$game/data/3ddata/buildings/$name" ] || fail "$name not in the game"
  done
}

# ---- finding the game --------------------------------------------------------
# The game where players have it: under C:\Program Files (x86)\Westwood\ (one
# level deeper than the usual folders are looked into), known to Windows' list
# of installed programs through an Uninstall entry of the 32-bit view. Both
# are the prefix's, shared with other scenarios: they go when this one ends.

uninstall_key='HKLM\Software\Wow6432Node\Microsoft\Windows\CurrentVersion\Uninstall\KSActivator-e2e-Emperor'
installed_game=''
remove_installed_game() {
  wine reg delete "$uninstall_key" /f </dev/null >/dev/null 2>&1 || true
  if [ -n "$installed_game" ]; then
    rm -rf "$installed_game"
  fi
  return 0
}

scenario_find-game() {
  installed_game=$WINEPREFIX/drive_c/Program\ Files\ \(x86\)/Westwood
  trap 'remove_installed_game; stop_own' EXIT
  remove_installed_game
  game=$installed_game/Emperor
  game_w="C:\\Program Files (x86)\\Westwood\\Emperor\\"
  local above_w='C:\Program Files (x86)\Westwood'
  lay_out '[Empty]'
  wine reg add "$uninstall_key" /v DisplayName /t REG_SZ /d 'Emperor' /f </dev/null >/dev/null 2>&1 ||
    fail "could not write the Uninstall entry"
  wine reg add "$uninstall_key" /v InstallLocation /t REG_SZ /d "${game_w%\\}" /f \
    </dev/null >/dev/null 2>&1 || fail "could not write the Uninstall entry"

  # Found through the installed programs: the question opens with it, whole
  # and selected; OK records it.
  drive found <<EOF
start
expect-input $(esc "$game_w")
shot found
ok
expect-label StatusLabel Unactive
close
expect-exit 0
EOF
  set_game_line "$case_dir/orig/mod" "$game_w"
  same_tree "$case_dir/orig/mod" "$mod"

  # Nothing found without the entry: "C:\" as ever. The keyboard reaches
  # "Browse..." (Tab, Alt+B); the folder picker opens and the folder typed
  # into it and chosen with Enter fills the field; Esc in the picker keeps
  # the field.
  wine reg delete "$uninstall_key" /f </dev/null >/dev/null 2>&1 || fail "could not remove the Uninstall entry"
  set_game_line "$mod" '[Empty]'
  drive browse <<EOF
start
expect-input
key tab
expect-box-focus Browse…
shot browse-focus
key space
expect-picker
shot picker
type-keys $(esc "${game_w%\\}")
key enter
expect-field $(esc "$game_w")
shot picked
key alt+b
expect-picker
key esc
expect-field $(esc "$game_w")
ok
expect-label StatusLabel Unactive
close
expect-exit 0
EOF
  same_tree "$case_dir/orig/mod" "$mod"

  # A wrong answer, the folder above the game: asked again at once, saying
  # why, the answer kept to put right.
  set_game_line "$mod" '[Empty]'
  drive wrong-answer <<EOF
start
expect-input
type $(esc "$above_w")
ok
expect-input-after $(esc "$not_the_game")
expect-field $(esc "$above_w\\")
shot asked-again
type $(esc "$game_w")
ok
expect-label StatusLabel Unactive
close
expect-exit 0
EOF
  same_tree "$case_dir/orig/mod" "$mod"

  # The mod unpacked inside the game: found there; Cancel records what the
  # box offered.
  mod=$game/Mods/Kestrane
  mod_w="${game_w}Mods\\Kestrane"
  ks_lay_out_mod_folder "$mod" '[Empty]' Unactive
  drive inside <<EOF
start
expect-input $(esc "$game_w")
cancel
expect-label StatusLabel Unactive
close
expect-exit 0
EOF
  [ "$(sed -n 2p "$mod/KSinfo.dat" | tr -d '\r')" = "$game_w" ] || fail "the game found was not recorded"
  echo "ok   the game found around the mod folder is recorded"

  # The game moved since it was recorded: asked again, saying why, with the
  # game found in the field.
  local old_w="C:\\Old\\Emperor\\"
  set_game_line "$mod" "$old_w"
  drive moved <<EOF
start
expect-input-after $(esc "$(asked_again_line "$old_w")")
expect-field $(esc "$game_w")
shot moved
ok
close
expect-exit 0
EOF
  [ "$(sed -n 2p "$mod/KSinfo.dat" | tr -d '\r')" = "$game_w" ] || fail "the game was not recorded again"

  # From the command line: refused with the reason, nothing written; then
  # recorded.
  set_game_line "$mod" '[Empty]'
  drive game-folder-switch <<EOF
start /gamefolder "$above_w"
expect-message The game folder was not recorded. \"$(esc "$above_w\\")\": $(esc "$not_the_game") Nothing was changed.
ok
expect-exit 2
start /gamefolder "$above_w" /activate /quiet
expect-exit 2
start /gamefolder "${game_w%\\}"
expect-message The game folder \"$(esc "$game_w")\" is recorded.
ok
expect-exit 0
EOF
  [ "$(sed -n 2p "$mod/KSinfo.dat" | tr -d '\r')" = "$game_w" ] || fail "/gamefolder recorded nothing"
  echo "ok   /gamefolder records the game only"
}

# ---- a newer version of the mod unpacked over an active one -----------------

# Version 1.1 of the mod, as its archive unpacks it into FOLDER, with the
# sections of 1.1 in the KS_* arrays: KSinfo.dat as shipped, the buildings
# and the mod's own sound list of 1.1's.
lay_out_version_1_1() {
  ks_lay_out_mod_folder "$1" '[Empty]' Unactive
  ks_binary_file "$1/KS_Barracks.xbf" "Kestrane KS_Barracks.xbf, version 1.1"
  ks_binary_file "$1/KS_Gate.xbf" "Kestrane KS_Gate.xbf, new in 1.1"
  ks_crlf "KS_Sardaukar_Attack.wav" "KS_Gate_Open.wav" >"$1/KS_Sounds.txt"
}

# Version 1.0 is active; 1.1 is unpacked over the mod folder: one building
# changed, one new, 1.0's model no longer listed nor shipped, the mod's sound
# list changed. The game holds 1.0's activation, so the window shows
# "Active"; Activate takes 1.0 out (its model back into the mod folder, its
# files that 1.1 ships again deleted from the game) and puts 1.1 in. Later
# round trips give the game back exactly as it was before 1.0.
scenario_new-version-over-active() {
  lay_out
  activate_in_a_run_of_its_own
  # 1.1's sections; the functions called from here see them.
  local KS_BUILDINGS=(KS_Barracks.xbf KS_Gate.xbf KS_Palace.xbf) KS_MODELS=()
  lay_out_version_1_1 "$case_dir/v1.1"
  cp -a "$case_dir/v1.1/." "$mod/"
  # Before: the game as before 1.0, the mod folder holding 1.1 with the game
  # folder answered, and 1.0's model.
  local before=$case_dir/before-1.1 active=$case_dir/active-1.1
  rm -rf "$before" "$active"
  mkdir -p "$before"
  cp -a "$case_dir/orig/game" "$before/game"
  cp -a "$case_dir/v1.1" "$before/mod"
  cp -a "$case_dir/orig/mod/KS_Sardaukar.mdl" "$before/mod/"
  set_game_line "$before/mod" "$game_w"
  cp -a "$before" "$active"
  expect_activated "$active/mod" "$active/game"

  drive activate-1.1 <<EOS
start
expect-input
type $(esc "$game_w")
ok
expect-label StatusLabel Active
click Activate
expect-message Mod activated succesfully!
ok
expect-label StatusLabel Active
close
expect-exit 0
EOS
  same_tree "$active/mod" "$mod"
  same_tree "$active/game" "$game"
  local round
  for round in 1 2; do
    deactivate_back_as_before "deactivate-$round" "$before"
    [ "$round" = 2 ] && break
    drive "activate-again" <<EOS
start
expect-label StatusLabel Unactive
click Activate
expect-message Mod activated succesfully!
ok
close
expect-exit 0
EOS
    same_tree "$active/mod" "$mod"
    same_tree "$active/game" "$game"
  done
  same_tree "$case_dir/orig/game" "$game"
}

# ---- the backup folder gone, the record damaged ------------------------------

# What Deactivate says when the backup folder is gone, as the boxes show it:
# gone_text, and the report once the mod is out (deactivated_without_backup).
gone_text() {
  esc "The backup folder \"${game_w}data\\backup of sfx\", which the activation made, is gone: what the game had before cannot be told from it."
}
deactivated_without_backup() {
  local sfx="${game_w}data\\sfx\\"
  printf '%s' "Mod deactivated!\\r\\n$(gone_text) The mod's files that were the same as the mod folder's were taken out.\\r\\nThe game's own versions of these sound files, where it had any, were saved in that folder and could not be put back:\\r\\n$(esc "${sfx}KS_Sounds.txt")\\r\\n$(esc "${sfx}Palace_Ready.wav")\\r\\nThe game's own versions of these sound lists were saved there too: the game keeps the mod's versions, which it needs to run.\\r\\n$(esc "${sfx}GeneralSFX.txt")\\r\\nRepair or reinstall the game to get its own files back (for a game from a store: verify its files)."
}

# Both folders as the mod taken out without its backup leaves them: the mod
# folder as before the activation; the game lost its own Palace_Ready.wav
# with the backup folder and keeps the mod's GeneralSFX.txt, which it needs.
expect_taken_out_without_backup() {
  rm -rf "$case_dir/expected"
  cp -a "$case_dir/orig" "$case_dir/expected"
  rm "$case_dir/expected/game/data/sfx/Palace_Ready.wav"
  cp "$case_dir/orig/mod/GeneralSFX.txt" "$case_dir/expected/game/data/sfx/"
  same_tree "$case_dir/expected/mod" "$mod"
  same_tree "$case_dir/expected/game" "$game"
}

# The game's backup folder deleted while the mod is active (taken for
# clutter). With the mod unpacked afresh over its folder, the window shows
# "Active" all the same; Activate refuses and sends the player to
# Deactivate, which takes out what has the mod folder's bytes. Without
# unpacking, the mod folder lacks the moved files: Deactivate asks about
# them and moves them back on Yes. Either way the mod's version of the sound
# list the game needs stays. Then a record cut short: Deactivate refuses with
# nothing changed; with the record deleted it takes the mod out as for a
# backup an older version made.
scenario_backup-folder-gone() {
  lay_out
  activate_in_a_run_of_its_own
  rm -rf "$game/data/backup of sfx"
  ks_lay_out_mod_folder "$mod" '[Empty]' Unactive
  drive unpacked-afresh <<EOF
start
expect-input
type $(esc "$game_w")
ok
expect-label StatusLabel Active
click Activate
expect-message The game folder \"$(esc "$game_w")\" holds files of the mod's from an earlier activation whose backup folder \"data\\\\backup of sfx\" is gone. Nothing was changed.\r\nPress Deactivate first to take them out, then Activate.
shot activate-refused
ok
expect-label StatusLabel Active
click Deactivate
expect-message-or-report $(deactivated_without_backup)
ok
expect-label StatusLabel Unactive
close
expect-exit 0
EOF
  expect_taken_out_without_backup

  lay_out_afresh
  activate_in_a_run_of_its_own
  rm -rf "$game/data/backup of sfx"
  local lone='' folder name
  while read -r folder name; do
    lone+="\\r\\n$(esc "$game_w${folder//\//\\}\\$name")"
  done < <(moved_entries)
  drive not-unpacked <<EOF
start
expect-label StatusLabel Active
click Deactivate
expect-question $(gone_text)\r\nThese files that \"KSinfo.dat\" lists are in the game, and the mod folder has none of them:$lone\r\nMove them back into the mod folder? Answer No if they are the game's own: they then stay in the game.
shot question
yes
expect-message-or-report $(deactivated_without_backup)
shot deactivated
ok
expect-label StatusLabel Unactive
close
expect-exit 0
EOF
  expect_taken_out_without_backup

  lay_out_afresh
  activate_in_a_run_of_its_own
  local rec=$game/$record size
  size=$(stat -c %s "$rec")
  truncate -s $((size / 2)) "$rec"
  snapshot damaged
  drive record-damaged <<EOF
start
expect-label StatusLabel Active
click Deactivate
expect-error The record of what the mod put into the game is damaged.\r\nFile: \"$(esc "$(ks_windows_path "$rec")")\"\r\nNothing was changed. Put back an undamaged copy of this file if you have one. Otherwise delete it: the program then takes out the files that \"KSinfo.dat\" lists: each one the mod folder has again with the same bytes, or does not have.
shot record-damaged
ok
expect-label StatusLabel Active
close
expect-exit 0
EOF
  same_tree "$case_dir/damaged/mod" "$mod"
  same_tree "$case_dir/damaged/game" "$game"
  rm "$rec"
  deactivate_back_as_before deactivate-without-record

  # A mod of many files: the question lists them all, too many for the
  # message box, and comes in the report box, its buttons on the screen. No
  # leaves them in the game.
  local i KS_BUILDINGS=()
  for i in $(seq -w 30); do KS_BUILDINGS+=("KS_Building$i.xbf"); done
  lay_out_afresh
  activate_in_a_run_of_its_own
  rm -rf "$game/data/backup of sfx"
  lone=''
  while read -r folder name; do
    lone+="\\r\\n$(esc "$game_w${folder//\//\\}\\$name")"
  done < <(moved_entries)
  drive many-files <<EOF
start
click Deactivate
expect-question $(gone_text)\r\nThese files that \"KSinfo.dat\" lists are in the game, and the mod folder has none of them:$lone\r\nMove them back into the mod folder? Answer No if they are the game's own: they then stay in the game.
shot question-many
no
expect-box
ok
close
expect-exit 0
EOF
  rm -rf "$case_dir/expected"
  cp -a "$case_dir/orig" "$case_dir/expected"
  expect_activated "$case_dir/expected/mod" "$case_dir/expected/game"
  set_state "$case_dir/expected/mod" Unactive
  rm -r "$case_dir/expected/game/data/backup of sfx" \
    "$case_dir/expected/game/data/sfx/"{KS_Sounds.txt,Palace_Ready.wav}
  same_tree "$case_dir/expected/mod" "$mod"
  same_tree "$case_dir/expected/game" "$game"
}

# ---- the game on another drive ----------------------------------------------
# The game on drive D:, a tmpfs of its own (a move between the drives is a
# copy and a delete, as between two disks on Windows, and the drive can be
# full), the mod on C:. Mounting needs root: without it the scenario is
# skipped with the exit code CMakeLists.txt declares as "skipped".

skipped=77
drive_d_link() { printf '%s/dosdevices/d:' "$WINEPREFIX"; }

# Takes drive D: out of the prefix and unmounts its tmpfs, when they are this
# scenario's (left by an interrupted run too).
release_game_drive() {
  local link
  link=$(drive_d_link)
  if [ -L "$link" ] && [ "$(readlink "$link")" = "$case_dir/drive-d" ]; then
    rm "$link"
  fi
  if mountpoint -q "$case_dir/drive-d" 2>/dev/null; then
    umount "$case_dir/drive-d" || umount -l "$case_dir/drive-d"
  fi
  return 0
}

leave_game_drive() {
  release_game_drive
  stop_own
}

# use_game_drive SIZE: drive D: of SIZE (as mount's "size=" takes it) holding
# the game folder D:\game\; the mod folder C:\ks-e2e\<scenario>.
use_game_drive() {
  if [ "$(id -u)" != 0 ]; then
    echo "SKIPPED $scenario: mounting a tmpfs as drive D: needs root"
    exit "$skipped"
  fi
  local link
  link=$(drive_d_link)
  if [ -e "$link" ] || [ -L "$link" ]; then
    fail "drive D: is taken in $WINEPREFIX: $(readlink "$link")"
  fi
  trap leave_game_drive EXIT
  mkdir -p "$case_dir/drive-d"
  mount -t tmpfs -o "size=$1" ks-e2e-drive-d "$case_dir/drive-d"
  ln -s "$case_dir/drive-d" "$link"
  game=$case_dir/drive-d/game
  game_w="D:\\game\\"
  mod=$WINEPREFIX/drive_c/ks-e2e/$scenario
  mod_w="C:\\ks-e2e\\$scenario"
  rm -rf "$mod"
}

# The folder in the game and the name of each file the move sections list.
moved_entries() {
  local name
  for name in "${KS_BUILDINGS[@]}"; do echo "data/3ddata/buildings $name"; done
  for name in "${KS_TEXTURES[@]}"; do echo "data/3ddata/textures $name"; done
  for name in "${KS_UNITS[@]}"; do echo "data/3ddata/units $name"; done
  for name in "${KS_MODELS[@]}"; do echo "data/model $name"; done
  for name in "${KS_STRINGS[@]}"; do echo "data/strings $name"; done
}

# Gives the mod's files of the move sections a last-write time with a
# fraction of a second (in steps of 100 ns, as Windows keeps it).
set_moved_times() {
  local folder name
  while read -r folder name; do
    touch -d '2021-06-01 12:34:56.1234567' "$mod/$name"
  done < <(moved_entries)
}

# times_kept ORIGINAL-MOD FOLDER game|mod: the files of the move sections in
# FOLDER, a game or a mod folder, have the last-write times they had in
# ORIGINAL-MOD.
times_kept() {
  local folder name path
  while read -r folder name; do
    path=$2/$name
    [ "$3" = game ] && path=$2/$folder/$name
    [ -f "$path" ] || continue
    [ "$(stat -c %.9Y "$1/$name")" = "$(stat -c %.9Y "$path")" ] ||
      fail "$path was written at $(stat -c %y "$path"), the mod's file at $(stat -c %y "$1/$name")"
  done < <(moved_entries)
  echo "ok   the moved files in $2 keep their last-write times"
}

# A round trip between the drives: both folders come back byte for byte, and
# the moved files keep their last-write times both ways.
scenario_mod-on-another-drive() {
  use_game_drive 16m
  lay_out
  set_moved_times
  snapshot orig
  drive activate <<EOS
start
expect-label StatusLabel Unactive
click Activate
expect-message Mod activated succesfully!
ok
expect-label StatusLabel Active
close
expect-exit 0
EOS
  cp -a "$case_dir/orig" "$case_dir/expected"
  expect_folders_activated "$case_dir/expected"
  times_kept "$case_dir/orig/mod" "$game" game
  deactivate_back_as_before
  times_kept "$case_dir/orig/mod" "$mod" mod
}

# No piece of the file named (a partial copy, a temporary file) is on drive D:.
no_piece_on_drive_d() {
  local pieces
  pieces=$(cd "$case_dir/drive-d" && find . \( -name "$1" -o -name KSActivator.tmp \))
  [ -z "$pieces" ] || fail "pieces left on drive D: $(ls -l "$case_dir/drive-d/$pieces")"
  echo "ok   no piece of $1 on drive D:"
}

# A game drive too small for one large texture: Activate reports it as not
# moved and goes on with the others; no piece of it is on the game drive, the
# mod folder keeps it whole, and Deactivate gives everything back.
scenario_full-game-drive() {
  use_game_drive 1m
  local KS_TEXTURES=(KS_Barracks.tga KS_Terrain.tga KS_Palace.tga)
  lay_out
  head -c 3000000 /dev/urandom >"$mod/KS_Terrain.tga"
  snapshot orig
  drive activate <<EOS
start
click Activate
expect-message ${report_header}Could not move: \"KS_Terrain.tga\". Disk full! The disk is full: make room on it, for example by emptying the Recycle Bin.\r\n
ok
expect-label StatusLabel Active
close
expect-exit 0
EOS
  no_piece_on_drive_d KS_Terrain.tga
  cp -a "$case_dir/orig" "$case_dir/expected"
  mv "$case_dir/expected/mod/KS_Terrain.tga" "$case_dir/expected/terrain"
  expect_activated "$case_dir/expected/mod" "$case_dir/expected/game"
  mv "$case_dir/expected/terrain" "$case_dir/expected/mod/KS_Terrain.tga"
  same_tree "$case_dir/expected/mod" "$mod"
  same_tree "$case_dir/expected/game" "$game"
  deactivate_back_as_before
}

# Killed in the middle of copying a large texture onto the game drive: the
# next Activate cleans up and finishes without calling a file that is there
# missing, and Deactivate gives both folders back byte for byte.
scenario_killed-copy-to-game-drive() {
  use_game_drive 700m
  local KS_TEXTURES=(KS_Barracks.tga KS_Terrain.tga KS_Palace.tga)
  local size=$((512 * 1024 * 1024)) textures="${game_w}data\\3ddata\\textures\\"
  lay_out
  head -c "$size" <(yes 'Kestrane terrain') >"$mod/KS_Terrain.tga"
  snapshot orig
  drive activate-killed <<EOS
start
click Activate
wait-file $(esc "${textures}KSActivator.tmp|${textures}KS_Terrain.tga")
kill
EOS
  local piece
  piece=$(find "$game/data/3ddata/textures" -type f \( -name KSActivator.tmp -o -name KS_Terrain.tga \) \
    -size -"${size}c" -printf '%f, %s bytes')
  [ -n "$piece" ] || fail "the copy ended before the kill: no partial file on drive D:"
  echo "ok   killed with a partial copy on drive D: $piece"
  drive activate-again <<EOS
start
click Activate
expect-message Mod activated succesfully!
ok
expect-label StatusLabel Active
close
expect-exit 0
EOS
  no_piece_on_drive_d KSActivator.tmp
  cp -a "$case_dir/orig" "$case_dir/expected"
  expect_folders_activated "$case_dir/expected"
  deactivate_back_as_before
  # Passed: the large copies go (a failed run keeps them to look at).
  rm -rf "$mod" "$case_dir/orig" "$case_dir/expected"
}

# ---- main --------------------------------------------------------------------

case $action in
--session-start) session_start ;;
--session-stop) session_stop ;;
*)
  scenario=$action
  declare -F "scenario_$scenario" >/dev/null || fail "no scenario $scenario"
  if [ ! -f "$driver" ] || [ ! -f "$program" ]; then
    fail "driver or program missing: $driver $program"
  fi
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
