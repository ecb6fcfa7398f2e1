# shellcheck shell=bash
# Where the player unpacked the mod: into a folder of the game's that the
# program writes into, where both commands refuse and change nothing, or into
# the game folder itself, where they work as anywhere else.
# The runner sets the globals a scenario uses (e2e/helpers.sh lists them).
# shellcheck disable=SC2154

# The mod unpacked into the game's buildings folder: its building files are
# the very files the game would hold. The window shows what KSinfo.dat says,
# both buttons and both command-line switches refuse, and nothing changes.
scenario_mod-folder-in-the-game() {
  ks_lay_out_game_folder "$game"
  mod=$game/data/3ddata/buildings
  ks_lay_out_mod_folder "$mod" "$game_w"
  cp -a "$game" "$case_dir/before"
  local refusal
  refusal=$(expected mod-folder-in-the-game mod="${game_w}data\\3ddata\\buildings\\" game="$game_w")
  drive in-the-game <<EOF
start
expect-label StatusLabel Unactive
click Activate
expect-message $refusal
shot refused
ok
expect-label StatusLabel Unactive
click Deactivate
expect-message $refusal
ok
expect-label StatusLabel Unactive
close
expect-exit 0
start /activate /quiet
expect-exit 2
start /deactivate /quiet
expect-exit 2
EOF
  same_tree "$case_dir/before" "$game"
}

# The mod unpacked into the game folder itself: Activate and Deactivate
# work, and the game folder is back byte for byte.
scenario_mod-folder-is-the-game-folder() {
  ks_lay_out_game_folder "$game"
  mod=$game
  ks_lay_out_mod_folder "$mod" "$game_w"
  mkdir -p "$case_dir/before"
  cp -a "$game" "$case_dir/before/game"
  cp -a "$game" "$case_dir/before/mod"
  activate_in_a_run_of_its_own
  deactivate_back_as_before deactivate "$case_dir/before"
}

# The mod unpacked into a folder named in Cyrillic, which the ANSI code page
# of a Western system cannot spell, and one of its buildings held open by
# another program: Activate refuses before it changes anything, its box names
# the file in its folder as it is spelt, and the label stays "Unactive". Once
# the file is let go, Activate goes through, and Deactivate gives both folders
# back byte for byte.
scenario_mod-folder-in-cyrillic() {
  mod=$case_dir/мод_2
  lay_out
  local held_w
  held_w=$(ks_windows_path "$mod/${KS_BUILDINGS[0]}")
  drive refused <<EOF
start
expect-label StatusLabel Unactive
hold $(esc "$held_w")
click Activate
expect-error-start $(expected file-in-use file="$held_w")
shot refused
ok
expect-label StatusLabel Unactive
close
expect-exit 0
release
EOF
  unchanged_then_round_trip
}
