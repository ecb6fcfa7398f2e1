# shellcheck shell=bash
# KSinfo.dat as players have it: missing, read-only, saved as "Unicode", or
# damaged with entries longer than any path.
# The runner sets the globals a scenario uses (e2e/helpers.sh lists them).
# shellcheck disable=SC2154

# No KSinfo.dat: its own message, then the error box; the label reads
# "Unactive", no game folder is known, and the commands change nothing.
scenario_missing-info-file() {
  lay_out
  rm "$mod/KSinfo.dat"
  snapshot orig
  drive start <<EOF
start
expect-message $(expected info-file-not-found)
ok
expect-error $(expected info-file-not-found-error file="$(ks_windows_path "$mod/KSInfo.dat")")
shot error-box
ok
expect-label StatusLabel Unactive
click Activate
expect-message $(expected game-folder-not-found folder="data\\sfx\\")
ok
close
expect-exit 0
EOF
  same_tree "$case_dir/orig/mod" "$mod"
  same_tree "$case_dir/orig/game" "$game"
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
expect-error $(expected read-only-refused file="$(ks_windows_path "$mod/KSinfo.dat")")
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

# ---- KSinfo.dat saved as "Unicode" ---------------------------------------------

# A KSinfo.dat saved as UTF-16 ("Unicode") that lists a file whose name no
# Western code page has (Greek capital omega): it is moved like any other,
# KSinfo.dat stays UTF-16, and Deactivate brings the file back.
scenario_info-file-in-unicode() {
  lay_out '[Empty]'
  local info=$mod/KSinfo.dat omega
  omega="$(printf '\xce\xa9')mega.xbf"
  printf 'omega\r\n' >"$mod/$omega"
  {
    printf '\xff\xfe'
    { head -n 3 "$info"; printf '%s\r\n' "$omega"; tail -n +4 "$info"; } | iconv -f UTF-8 -t UTF-16LE
  } >"$info.new"
  mv "$info.new" "$info"
  drive activate <<EOF
start
expect-input
type $(esc "$game_w")
ok
expect-label StatusLabel Unactive
click Activate
expect-message Mod activated succesfully!
ok
close
expect-exit 0
EOF
  [ "$(head -c 2 "$info" | od -An -tx1 | tr -d ' ')" = fffe ] || fail "KSinfo.dat lost its mark"
  local lines
  lines=$(tail -c +3 "$info" | iconv -f UTF-16LE -t UTF-8 | head -n 4 | tr -d '\r' | tr '\n' '|')
  [ "$lines" = "Active|$game_w|Kestrane mod file list|$omega|" ] ||
    fail "KSinfo.dat after Activate: $lines"
  echo "ok   KSinfo.dat stays UTF-16, line 1 Active, line 2 the game folder"
  [ "$(cat "$game/data/3ddata/buildings/$omega")" = "$(printf 'omega\r')" ] || fail "$omega not in the game"
  [ ! -e "$mod/$omega" ] || fail "$omega still in the mod folder"
  for name in "${KS_BUILDINGS[@]}"; do
    [ -f "$game/data/3ddata/buildings/$name" ] || fail "$name not in the game"
  done
  drive deactivate <<EOF
start
click Deactivate
expect-message Mod deactivated!
ok
close
expect-exit 0
EOF
  [ -f "$mod/$omega" ] || fail "$omega did not come back"
  echo "ok   $omega went into the game and came back"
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
  report missing-file-entry "$building" >"$case_dir/report.txt"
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

