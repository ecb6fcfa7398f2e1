# shellcheck shell=bash
# The command line: "KSActivator.exe /activate" or "/deactivate" does what the
# button does, with the same boxes and no main window (the driver fails any
# step while one shows), and ends when its last box is closed; "/quiet" shows
# no box and asks nothing. Exit code: 0 done, 1 nothing to do, 2 refused or
# stopped part-way.
# The runner sets the globals a scenario uses (e2e/helpers.sh lists them).
# shellcheck disable=SC2154

# boxes QUIET STEP...: the steps, one a line, for a run that shows its boxes;
# none for a quiet one (QUIET is "/quiet").
boxes() {
  [ "$1" = /quiet ] && return 0
  shift
  printf '%s\n' "$@"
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
$(boxes "$1" "expect-error $(expected read-only-refused file="$(ks_windows_path "$mod/KSinfo.dat")")" ok)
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
$(boxes "$1" "expect-error $(expected stopped-part-way file="$(ks_windows_path "$partial")")" ok)
expect-exit 2
release
EOF
  # Everything up to the sound copies, and nothing after.
  local stopped=$case_dir/stopped
  rm -rf "$stopped"
  cp -a "$case_dir/orig" "$stopped"
  expect_activated "$stopped/mod" "$stopped/game"
  rm "$stopped/game/data/sfx/"{KS_Sounds.txt,Palace_Ready.wav}
  cp "$case_dir/orig/game/data/sfx/GeneralSFX.txt" "$stopped/game/data/sfx/"
  mv "$stopped/game/data/strings/KS_Strings.txt" "$stopped/mod/"
  set_state "$stopped/mod" Unactive
  same_tree "$stopped/mod" "$mod"
  same_tree "$stopped/game" "$game"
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
  help=$(expected help)
  # A command line not understood, and what its box says before the list of
  # switches (nothing: no box, it is quiet).
  local invalid=(
    '/bogus|Unknown switch "/bogus".'
    '/activate -DEACTIVATE|"/activate" and "/deactivate" cannot go together.'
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
        printf 'expect-message %s\nok\n' "$(expected switch-not-understood problem="$problem")"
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
  second-copy-quiet) second_copy "$1" <<<$'start /activate /quiet\nexpect-exit 2' ;;
  second-copy)
    second_copy "$1" <<EOF
start /deactivate
expect-message $(expected another-copy-at-work game="$game_w")
shot second-copy
ok
expect-exit 2
EOF
    ;;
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
    skip "chattr +i needs root and a file system that has it"
  fi
  local question
  question=$(expected administrator-question file="$(ks_windows_path "$immutable")")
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


# "/gamefolder" with the game folder as a player types it, in quotes and
# ending with "\" as the game folder question asks: the switches after it
# count. (The C run-time's rules would read that "\"" as a quote and take
# the rest of the line into the path.) The driver hands the program the
# command line as written here (CreateProcess), so the program's own rule
# splits it; a blank in the path shows the quotes still group.
scenario_command-line-game-folder() {
  game="$case_dir/My Games/Emperor"
  game_w=$(ks_windows_path "$game/")
  lay_out '[Empty]'
  drive game-folder <<EOF
start /gamefolder "$game_w" /quiet
expect-exit 0
EOF
  [ "$(sed -n 2p "$mod/KSinfo.dat" | tr -d '\r')" = "$game_w" ] ||
    fail "/gamefolder \"$game_w\" /quiet did not record the game folder"
  set_game_line "$case_dir/orig/mod" "$game_w"
  same_tree "$case_dir/orig/mod" "$mod"
  same_tree "$case_dir/orig/game" "$game"

  # Recorded and activated in one command line.
  set_game_line "$mod" '[Empty]'
  drive game-folder-activate <<EOF
start /gamefolder "$game_w" /activate /quiet
expect-exit 0
EOF
  expect_folders_activated "$case_dir/orig"
}

# Two copies at once (a launcher started twice): the first holds the mod
# folder and the game folder until its last box is closed, here its report;
# a second copy meanwhile, quiet or with its box, is refused with exit code 2
# once it has waited 5 seconds, and changes nothing. Once the first is done, a
# second copy works again. (Under Wine every program runs as administrator: a
# copy started as administrator, whose lock the player's copy cannot even
# open, is played natively only.)
#
# second_copy NAME: the second copy's steps, from standard input, run while
# the first driver waits in its request NAME (for up to 10 seconds: one copy
# a request). The driver's own variables are in scope here ($mod is its
# Windows path): the folders are named from $case_dir.
second_copy() {
  local mod=$case_dir/mod work=$case_dir/$1
  mkdir -p "$work"
  cat >"$work/steps"
  snapshot "before-$1"
  echo "--- driver: $1"
  ks_drive "$driver" "$mod/KSActivator.exe" "$mod" "$work/steps" "$work" "$shots/$scenario-" ||
    fail "the driver of $1 reported a failure"
  same_tree "$case_dir/before-$1/mod" "$mod"
  same_tree "$case_dir/before-$1/game" "$game"
}

scenario_two-copies-at-once() {
  lay_out
  drive first <<EOF
start /activate
expect-message $activated_message
request second-copy-quiet
request second-copy
ok
expect-exit 0
EOF
  cp -a "$case_dir/orig" "$case_dir/expected"
  expect_folders_activated "$case_dir/expected"
  drive after-first <<EOF
start /deactivate /quiet
expect-exit 0
EOF
  same_tree "$case_dir/orig/mod" "$mod"
  same_tree "$case_dir/orig/game" "$game"
}
