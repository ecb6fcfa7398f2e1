# shellcheck shell=bash
# The window's two buttons, by mouse and by keyboard: what each does to the
# folders, what it says, and what it refuses to do twice.
# The runner sets the globals a scenario uses (e2e/helpers.sh lists them).
# shellcheck disable=SC2154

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
expect-message $(report_of missing-file-entry KS_Palace.xbf KS_Sardaukar.xbf)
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

# attributes_and_times FILE...: each file's attributes as Windows' attrib
# shows them and its last-write time, a line each.
attributes_and_times() {
  local file
  for file in "$@"; do
    wine attrib "$(ks_windows_path "$file")" </dev/null 2>/dev/null | tr -d '\r'
    stat -c '  written %y' "$file"
  done
}

# The game's hidden sound list and its hidden, system sound file, both of
# which the mod replaces, and a hidden file of the mod's come back with their
# attributes and last-write times, as a backup tool gives them back.
scenario_round-trip-attributes() {
  lay_out
  local files=("$game/data/sfx/GeneralSFX.txt" "$game/data/sfx/Palace_Ready.wav"
    "$mod/${KS_BUILDINGS[0]}")
  touch -d '2020-02-02 02:02:02' "${files[0]}"
  touch -d '2019-01-01 01:01:01' "${files[1]}" "${files[2]}"
  wine attrib +h "$(ks_windows_path "${files[0]}")" </dev/null >/dev/null 2>&1 ||
    fail "attrib failed"
  # One at a time: Wine's attrib sets only the last of several.
  wine attrib +h "$(ks_windows_path "${files[1]}")" </dev/null >/dev/null 2>&1 ||
    fail "attrib failed"
  wine attrib +s "$(ks_windows_path "${files[1]}")" </dev/null >/dev/null 2>&1 ||
    fail "attrib failed"
  wine attrib +h "$(ks_windows_path "${files[2]}")" </dev/null >/dev/null 2>&1 ||
    fail "attrib failed"
  local before
  before=$(attributes_and_times "${files[@]}")
  grep -q ' H .*GeneralSFX.txt' <<<"$before" || fail "GeneralSFX.txt is not hidden: $before"
  grep -q 'S  *H .*Palace_Ready.wav' <<<"$before" ||
    fail "Palace_Ready.wav is not hidden and system: $before"
  snapshot orig
  activate_in_a_run_of_its_own
  deactivate_back_as_before
  local after
  after=$(attributes_and_times "${files[@]}")
  if [ "$after" != "$before" ]; then
    diff <(echo "$before") <(echo "$after") >&2 || true
    fail "attributes or last-write times not kept"
  fi
  echo "ok   attributes and last-write times kept:"
  echo "$after"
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
expect-message $(report_of missing-file-entry KS_Sardaukar.xbf)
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
  # shellcheck disable=SC2034 # drive starts the program there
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

# A long Activate (5,000 more buildings: a few seconds under Wine). While it
# runs, the window answers messages and repaints; the clicks on both buttons
# and their keys are dropped, so no second command starts; the close box,
# Alt+F4 and WM_CLOSE close the window, but only once the command's report
# is answered, and then the program ends. (A window that takes no message
# answers nothing under Wine either; there a close given meanwhile was lost,
# where Windows, after five seconds, shows the window as not responding and
# a close ends the program in the middle of the command.)
scenario_close-during-a-long-command() {
  local extra half_w last_w
  mapfile -t extra < <(seq -f 'KS_Extra%04g.xbf' 5000)
  KS_BUILDINGS+=("${extra[@]}")
  lay_out
  half_w=$(ks_windows_path "$game/data/3ddata/buildings/KS_Extra0100.xbf")
  last_w=$(ks_windows_path "$game/data/3ddata/buildings/KS_Extra5000.xbf")
  drive activate-and-close <<EOF
start
aim-close-box
click Activate
wait-file $(esc "$half_w")
expect-responding
click Deactivate
click Activate
key alt+d
key enter
key space
click-close-box
key alt+f4
close
expect-responding
shot during-activate
expect-no-file $(esc "$last_w")
expect-message Mod activated succesfully!
ok
expect-exit 0
EOF
  expect_folders_activated "$case_dir/orig"
}
