# shellcheck shell=bash
# What a player copies to ask for help: a box's whole text, on the keyboard.
# The runner sets the globals a scenario uses (e2e/helpers.sh lists them).
# shellcheck disable=SC2154

# The report box: Ctrl+A selects all of its text, whatever the edit field of
# the Windows at hand does with it, and Ctrl+C then copies all of it; the box
# stays open until OK.
scenario_report-copy-all() {
  lay_out
  with_missing_entries "$mod" 200 >"$case_dir/report.txt"
  snapshot orig
  drive activate <<EOF2
start
click Activate
expect-report-file $(ks_windows_path "$case_dir/report.txt")
key ctrl+a
expect-report-selected
shot selected
empty-clipboard
key ctrl+c
expect-clipboard-report
expect-report-file $(ks_windows_path "$case_dir/report.txt")
ok
expect-label StatusLabel Active
close
expect-exit 0
EOF2
  expect_folders_activated "$case_dir/orig"
}

# The same key on an edit field as older Windows has it, which takes no
# Ctrl+A of its own (Wine's field does): the Win32 boxes' test program, whose
# windows need this display.
scenario_box-keys() {
  [ -n "$box_tests" ] || fail "no --box-tests program given"
  wine "$box_tests" </dev/null 2>&1 | tr -d '\r' || fail "the boxes' key tests failed"
}
