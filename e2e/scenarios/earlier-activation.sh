# shellcheck shell=bash
# The game holds an earlier activation: of an older version of the mod, or
# one whose backup folder is gone or whose record is damaged.
# The runner sets the globals a scenario uses (e2e/helpers.sh lists them).
# shellcheck disable=SC2154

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
  # shellcheck disable=SC2034 # the sections of e2e/fixtures.sh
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

# The files of the move sections as the game holds them, one a line, as the
# question about them lists them.
moved_files_in_game() {
  local folder name
  while read -r folder name; do
    printf '%s\n' "$game_w${folder//\//\\}\\$name"
  done < <(moved_entries)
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
expect-message $(expected activate-refused-backup-gone game="$game_w")
shot activate-refused
ok
expect-label StatusLabel Active
click Deactivate
expect-message-or-report $(expected deactivated-without-backup game="$game_w")
ok
expect-label StatusLabel Unactive
close
expect-exit 0
EOF
  expect_taken_out_without_backup

  lay_out_afresh
  activate_in_a_run_of_its_own
  rm -rf "$game/data/backup of sfx"
  drive not-unpacked <<EOF
start
expect-label StatusLabel Active
click Deactivate
expect-question $(expected backup-gone-question game="$game_w" files="$(moved_files_in_game)")
shot question
yes
expect-message-or-report $(expected deactivated-without-backup game="$game_w")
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
expect-error $(expected record-damaged file="$(ks_windows_path "$rec")")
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
  drive many-files <<EOF
start
click Deactivate
expect-question $(expected backup-gone-question game="$game_w" files="$(moved_files_in_game)")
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


# An activation killed once it had moved a building, its backup folder then
# deleted: the building in the game is the game's for all the program can
# tell, and the next Activate reports it missing from the mod folder. With
# the mod unpacked again, the mod folder proves it to be the mod's: the
# Deactivate that takes the activation out asks about it. Kept (No), it stays
# with the backup folder and the mod shows as active; the next Deactivate
# asks again, and takes it out (Yes). The game is as it was before the first
# activation.
scenario_files-left-by-an-earlier-activation() {
  lay_out
  mv "$mod/KS_Barracks.xbf" "$game/data/3ddata/buildings/"
  drive activate-without-it <<EOF
start
click Activate
expect-message $(report_of missing-file-entry KS_Barracks.xbf)
ok
close
expect-exit 0
EOF
  cp "$case_dir/orig/mod/KS_Barracks.xbf" "$mod/"
  drive deactivate-twice <<EOF
start
expect-label StatusLabel Active
click Deactivate
expect-question $(expected left-behind game="$game_w")
shot left-behind
no
expect-message-or-report $(expected left-behind-kept game="$game_w")
shot left-behind-kept
ok
expect-label StatusLabel Active
click Deactivate
expect-question $(expected left-behind game="$game_w")
yes
expect-message Mod deactivated!
ok
expect-label StatusLabel Unactive
close
expect-exit 0
EOF
  same_tree "$case_dir/orig/mod" "$mod"
  same_tree "$case_dir/orig/game" "$game"
}
