# shellcheck shell=bash
# Sourced by e2e/run-e2e.sh: what the scenarios share. Running the driver,
# fresh folders, the folders an activation makes, the byte-for-byte checks,
# and the expected texts of e2e/expected/.
#
# A scenario sees: $mod and $game (its folders, Linux paths), $game_w (the
# game folder as the program sees it, with its final backslash), $mod_w (the
# mod folder's Windows path when it is not under Z:), $case_dir (its work
# folder), $scenario, and the runner's $driver, $program and $shots, and
# $box_tests (the test program of the Win32 boxes' keys, which needs a screen).
# The runner sets them.
# shellcheck disable=SC2154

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

# ---- the texts the boxes show ------------------------------------------------
# Each file e2e/expected/NAME.txt holds one text as the box shows it, one line
# of the box a line (the box's line breaks are "\r\n"; the file's last line
# break is not part of the text). {KEY} stands for a value the scenario gives
# (a path, say); {@OTHER} for the text of OTHER.txt, given the same values.
# The program shows each "\n\r" of its texts as the usual line break.

# text NAME [KEY=VALUE...]: the text, values filled in, as the box shows it.
text() {
  local file=$here/expected/$1.txt body pair part
  [ -f "$file" ] || fail "no expected text $file"
  body=$(<"$file")
  shift
  while [[ $body =~ \{@([A-Za-z0-9-]+)\} ]]; do
    part=$(text "${BASH_REMATCH[1]}" "$@")
    body=${body//"${BASH_REMATCH[0]}"/"$part"}
  done
  for pair in "$@"; do
    body=${body//"{${pair%%=*}}"/"${pair#*=}"}
  done
  [[ ! $body =~ \{[A-Za-z0-9-]+\} ]] || fail "no value for ${BASH_REMATCH[0]} in $file"
  body=${body//$'\r\n'/$'\n'}
  printf '%s' "${body//$'\n'/$'\r\n'}"
}

# step_text TEXT: TEXT as a driver step takes it: one line, with the
# driver's escapes.
step_text() {
  local t=${1//\\/\\\\}
  t=${t//\"/\\\"}
  t=${t//$'\r'/\\r}
  printf '%s' "${t//$'\n'/\\n}"
}

# expected NAME [KEY=VALUE...]: the text of NAME for a driver step.
expected() {
  local body
  body=$(text "$@")
  step_text "$body"
}

# The report of the files a command could not move: this line, then one
# entry a line.
report_header='The following errors occured: '

# report ENTRY NAME...: the report as the box shows it, with the entry ENTRY
# (a text of e2e/expected/ with the value {name}) for each NAME.
report() {
  local entry=$1 name line
  shift
  printf '%s\r\n' "$report_header"
  for name in "$@"; do
    line=$(text "$entry" name="$name")
    printf '%s\r\n' "$line"
  done
}

# report_of ENTRY NAME...: the same for a driver step.
report_of() {
  local body
  # The dot keeps the last line break, which $(...) would take off.
  body=$(
    report "$@"
    echo .
  )
  step_text "${body%.}"
}

# ---- fresh folders -----------------------------------------------------------

# Fresh folders for the scenario: $mod with KSinfo.dat naming $game (or the
# given line 2) and the state given, $game, and saved copies in $orig.
lay_out() {
  local game_line=${1:-$game_w} state=${2:-Unactive}
  ks_lay_out_mod_folder "$mod" "$game_line" "$state"
  ks_lay_out_game_folder "$game"
  snapshot orig
}

# Fresh folders for the next case of a table.
lay_out_afresh() {
  rm -rf "$mod" "$game"
  lay_out "$@"
}

# snapshot NAME: a copy of both folders in $case_dir/NAME/{mod,game}.
snapshot() {
  rm -rf "${case_dir:?}/$1"
  mkdir -p "$case_dir/$1"
  cp -a "$mod" "$case_dir/$1/mod"
  [ -d "$game" ] && cp -a "$game" "$case_dir/$1/game"
  return 0
}

# set_state MOD STATE: KSinfo.dat with another line 1, every other line kept,
# and the UTF-8 mark before it when the file has one.
set_state() {
  local rest mark=''
  [ "$(head -c 3 "$1/KSinfo.dat")" = $'\xef\xbb\xbf' ] && mark=$'\xef\xbb\xbf'
  rest=$(tail -n +2 "$1/KSinfo.dat" | base64)
  { printf '%s' "$mark"; ks_crlf "$2"; base64 -d <<<"$rest"; } >"$1/KSinfo.dat"
}

# set_game_line MOD LINE: KSinfo.dat with another line 2.
set_game_line() {
  local first rest
  first=$(head -n 1 "$1/KSinfo.dat" | tr -d '\r')
  rest=$(tail -n +3 "$1/KSinfo.dat" | base64)
  { ks_crlf "$first" "$2"; base64 -d <<<"$rest"; } >"$1/KSinfo.dat"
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

# with_missing_entries MOD COUNT [WIDTH]: COUNT more buildings listed in
# KSinfo.dat that the mod folder lacks, each name padded to WIDTH characters;
# prints the report that Activate gives for them, as the report box shows it.
with_missing_entries() {
  local info=$1/KSinfo.dat count=$2 width=${3:-0}
  local names entry name
  names=$(seq -f 'Missing%05g' "$count" |
    awk -v w="$width" '{ while (length($0) < w) $0 = $0 "x"; print $0 ".xbf" }')
  # sed adds the carriage return at the end of every line, not only the last.
  # shellcheck disable=SC2001
  { head -n 3 "$info"; sed 's/$/\r/' <<<"$names"; tail -n +4 "$info"; } >"$info.new"
  mv "$info.new" "$info"
  printf '%s\r\n' "$report_header"
  entry=$(text missing-file-entry name=$'\1')
  while read -r name; do
    printf '%s\r\n' "${entry//$'\1'/"$name"}"
  done <<<"$names"
}

# ---- what the commands make of the folders -----------------------------------

record='data/backup of sfx/KSActivator.rec'

# The folder in the game and the name of each file the move sections list.
moved_entries() {
  local name
  for name in "${KS_BUILDINGS[@]}"; do echo "data/3ddata/buildings $name"; done
  for name in "${KS_TEXTURES[@]}"; do echo "data/3ddata/textures $name"; done
  for name in "${KS_UNITS[@]}"; do echo "data/3ddata/units $name"; done
  for name in "${KS_MODELS[@]}"; do echo "data/model $name"; done
  for name in "${KS_STRINGS[@]}"; do echo "data/strings $name"; done
}

# What activation must make of a mod folder and a game folder, done with plain
# file operations on copies: expect_activated MOD GAME. These folders follow
# from the made-up layout of e2e/fixtures.sh and the sections a scenario gives
# it (the KS_* arrays), so they are made here rather than kept as files.
expect_activated() {
  local m=$1 g=$2 name list folder saved
  mkdir -p "$g/data/backup of sfx" "$g/data/3ddata/buildings" "$g/data/3ddata/textures" \
    "$g/data/3ddata/units" "$g/data/model" "$g/data/strings"
  echo 'the record of the activation, made by the program' >"$g/$record"
  for list in "${KS_SOUND_LISTS[@]}"; do
    # The saved copy of the Ordos list is named as the backup table has it.
    saved=$list
    [ "$list" = ORDOSSFX.txt ] && saved=OrdosSFX.txt
    cp "$g/data/sfx/$list" "$g/data/backup of sfx/$saved"
  done
  for name in "${KS_SOUNDS[@]}"; do
    # A game file of the same name that is not a sound list is saved as it
    # is, by moving it.
    if [ -f "$g/data/sfx/$name" ] && [ ! -f "$g/data/backup of sfx/$name" ]; then
      mv "$g/data/sfx/$name" "$g/data/backup of sfx/$name"
    fi
    cp "$m/$name" "$g/data/sfx/$name"
  done
  # What the mod folder lacks stays missing.
  while read -r folder name; do
    if [ -f "$m/$name" ]; then
      mv "$m/$name" "$g/$folder/$name"
    fi
  done < <(moved_entries)
  set_state "$m" Active
}

# The mod and game folders are as activating the copies under TREE (its mod
# and game folders, changed in place) makes them: expect_folders_activated TREE
expect_folders_activated() {
  expect_activated "$1/mod" "$1/game"
  same_tree "$1/mod" "$mod"
  same_tree "$1/game" "$game"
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

# ---- runs many scenarios share -----------------------------------------------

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

# The folders are as $case_dir/orig holds them; then a run of the program's
# own activates, which leaves them as activating those copies makes them, and
# another deactivates and gives them back byte for byte.
unchanged_then_round_trip() {
  same_tree "$case_dir/orig/mod" "$mod"
  same_tree "$case_dir/orig/game" "$game"
  activate_in_a_run_of_its_own
  rm -rf "${case_dir:?}/activated"
  cp -a "$case_dir/orig" "$case_dir/activated"
  expect_folders_activated "$case_dir/activated"
  deactivate_back_as_before deactivate "$case_dir/orig"
}
