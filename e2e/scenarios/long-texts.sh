# shellcheck shell=bash
# Texts too long or too wide for the system's message box: the report box
# shows them whole, and an error box names the file and what to do.
# The runner sets the globals a scenario uses (e2e/helpers.sh lists them).
# shellcheck disable=SC2154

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
expect-error-start $(expected file-in-use file="$list_w")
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

# A listed file that is a link to itself (made from the Linux side, where
# Wine answers 1921 for it): an error without a text of ours. The error box
# gives Windows' own words for it on the next-step line, and nothing is
# changed. The words are Wine 8's; Windows has "The name of the file cannot
# be resolved by the system."
scenario_error-link-to-itself() {
  lay_out
  ln -s Loop.bld "$mod/Loop.bld"
  insert_entry "$mod/KSinfo.dat" '<textures>' Loop.bld
  snapshot orig
  drive activate <<EOF
start
click Activate
expect-error-start $(expected link-to-itself file="$(ks_windows_path "$mod/Loop.bld")")
shot error-box
ok
expect-label StatusLabel Unactive
close
expect-exit 0
EOF
  # diff cannot follow the link: it is checked on its own, then left out.
  [ "$(readlink "$mod/Loop.bld")" = Loop.bld ] || fail "the link to itself is not as it was"
  rm "$mod/Loop.bld" "$case_dir/orig/mod/Loop.bld"
  same_tree "$case_dir/orig/mod" "$mod"
  same_tree "$case_dir/orig/game" "$game"
}

# Paths past Windows' old limit of 260 characters: a sound file whose path in
# the backup folder has more is activated and deactivated like any other (every
# call gets the long form, and the manifest declares the program aware of it).
scenario_long-paths() {
  lay_out
  # "data\sfx\" is 9 characters, "data\backup of sfx\" 19.
  local length=$((259 - ${#game_w} - 9)) entry
  [ "$length" -ge 100 ] || fail "the work folder's path is too long for this scenario"
  entry=$(repeat L $((length - 4))).wav
  printf 'long sound\r\n' >"$mod/$entry"
  insert_entry "$mod/KSinfo.dat" '<strings>' "$entry"
  snapshot orig
  drive activate <<EOF
start
click Activate
expect-message Mod activated succesfully!
ok
expect-label StatusLabel Active
click Deactivate
expect-message Mod deactivated!
ok
close
expect-exit 0
EOF
  same_tree "$case_dir/orig/mod" "$mod"
  same_tree "$case_dir/orig/game" "$game"
}

