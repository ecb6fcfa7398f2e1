# shellcheck shell=bash
# The game folder: asked at the first start, asked again when the recorded one
# is not the game, and found where players have the game.
# The runner sets the globals a scenario uses (e2e/helpers.sh lists them).
# shellcheck disable=SC2154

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
expect-input-after $(expected recorded-folder-not-the-game folder="$missing_w")
shot asked-again
cancel
click Activate
expect-message $(expected game-folder-not-found folder="C:\\data\\sfx\\")
ok
expect-label StatusLabel Unactive
click Deactivate
expect-message $(expected game-folder-not-found folder="C:\\data\\sfx\\")
ok
close
expect-exit 0
EOF
  set_game_line "$case_dir/orig/mod" "C:\\"
  same_tree "$case_dir/orig/mod" "$mod"
  same_tree "$case_dir/orig/game" "$game"
  [ ! -e "$missing" ] || fail "the missing game folder was created"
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
  # "Browse..." (Tab, Alt+B); the folder picker opens, saying what to pick in
  # its caption bar, and the folder typed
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
expect-picker Choose the folder Emperor is installed in (the one with its "data" folder)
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
expect-input-after $(expected not-the-game)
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
  # shellcheck disable=SC2034 # drive starts the program by this path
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
expect-input-after $(expected recorded-folder-not-the-game folder="$old_w")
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
expect-message $(expected game-folder-not-recorded folder="$above_w\\")
ok
expect-exit 2
start /gamefolder "$above_w" /activate /quiet
expect-exit 2
start /gamefolder "${game_w%\\}"
expect-message $(expected game-folder-recorded folder="$game_w")
ok
expect-exit 0
EOF
  [ "$(sed -n 2p "$mod/KSinfo.dat" | tr -d '\r')" = "$game_w" ] || fail "/gamefolder recorded nothing"
  echo "ok   /gamefolder records the game only"
}

# ---- a second Steam library --------------------------------------------------
# The game in a Steam library in no usual place, C:\KSActivator-e2e-Library\,
# known only from Steam's list of its libraries: first under the Steam folder
# SteamPath names (spelt as Steam writes it, "/" and small letters), in the
# list's newer form; then, without SteamPath, under C:\Program Files
# (x86)\Steam\, in its older form. Quiet, the one game found is recorded. The
# registry value and the folders are the prefix's, shared with other
# scenarios: they go when this one ends.

steam_key='HKCU\Software\Valve\Steam'
steam_laid_out=()
valve_key_laid_out=''
remove_steam_library() {
  wine reg delete "$steam_key" /f </dev/null >/dev/null 2>&1 || true
  if [ -n "$valve_key_laid_out" ]; then
    wine reg delete 'HKCU\Software\Valve' /f </dev/null >/dev/null 2>&1 || true
  fi
  local folder
  for folder in "${steam_laid_out[@]}"; do
    rm -rf "$folder"
  done
  return 0
}

# write_vdf FILE: Steam's list from standard input, in UTF-8.
write_vdf() {
  mkdir -p "$(dirname "$1")"
  cat >"$1"
}

scenario_find-game-steam-library() {
  local drive_c=$WINEPREFIX/drive_c
  local steam=$drive_c/KSActivator-e2e-Steam
  local program_files_steam=$drive_c/Program\ Files\ \(x86\)/Steam
  local library=$drive_c/KSActivator-e2e-Library
  local folder
  for folder in "$steam" "$program_files_steam" "$library"; do
    [ ! -e "$folder" ] || fail "$folder is there already"
  done
  if wine reg query "$steam_key" </dev/null >/dev/null 2>&1; then
    fail "$steam_key is there already"
  fi
  wine reg query 'HKCU\Software\Valve' </dev/null >/dev/null 2>&1 || valve_key_laid_out=yes
  steam_laid_out=("$steam" "$program_files_steam" "$library")
  trap 'remove_steam_library; stop_own' EXIT
  game=$library/steamapps/common/Emperor
  game_w="C:\\KSActivator-e2e-Library\\steamapps\\common\\Emperor\\"
  lay_out '[Empty]'

  wine reg add "$steam_key" /v SteamPath /t REG_SZ /d 'c:/ksactivator-e2e-steam' /f \
    </dev/null >/dev/null 2>&1 || fail "could not write SteamPath"
  write_vdf "$steam/steamapps/libraryfolders.vdf" <<'VDF'
"libraryfolders"
{
	"0"
	{
		"path"		"c:\\ksactivator-e2e-steam"
		"label"		""
		"apps"
		{
		}
	}
	"1"
	{
		"path"		"C:\\KSActivator-e2e-Library"
		"label"		""
		"apps"
		{
			"1840"		"123456"
		}
	}
}
VDF
  drive steam-path <<STEPS
start /activate /quiet
expect-exit 0
STEPS
  [ "$(sed -n 2p "$mod/KSinfo.dat" | tr -d '\r')" = "$game_w" ] ||
    fail "the game in the library was not recorded"
  echo "ok   the game in the library that SteamPath's list names is recorded"

  # Without SteamPath: Steam's usual folder, its list in the older form.
  wine reg delete "$steam_key" /f </dev/null >/dev/null 2>&1 || fail "could not remove SteamPath"
  rm -rf "$steam" "$mod" "$game"
  lay_out '[Empty]'
  write_vdf "$program_files_steam/steamapps/libraryfolders.vdf" <<'VDF'
"LibraryFolders"
{
	"TimeNextStatsReport"		"1690000000"
	"ContentStatsID"		"-4875362"
	"1"		"C:\\KSActivator-e2e-Library"
}
VDF
  drive program-files-steam <<STEPS
start /activate /quiet
expect-exit 0
STEPS
  [ "$(sed -n 2p "$mod/KSinfo.dat" | tr -d '\r')" = "$game_w" ] ||
    fail "the game in the library was not recorded"
  echo "ok   the game in the library that Program Files (x86)\\Steam's list names is recorded"
}

# ---- one game, two paths -----------------------------------------------------
# C:\Games moved to another disk, a link left in its place (made from the
# Linux side: Wine's CreateSymbolicLinkW makes none), and the installer's
# entry naming the game's real folder: one game, recorded by the entry's path,
# the first found. The link, the folder and the entry are the prefix's: they
# go when this one ends.

moved_uninstall_key='HKLM\Software\Wow6432Node\Microsoft\Windows\CurrentVersion\Uninstall\KSActivator-e2e-Moved'
moved_laid_out=()
remove_moved_game() {
  wine reg delete "$moved_uninstall_key" /f </dev/null >/dev/null 2>&1 || true
  local path
  for path in "${moved_laid_out[@]}"; do
    rm -rf "$path"
  done
  return 0
}

scenario_find-game-through-a-link() {
  local games=$WINEPREFIX/drive_c/Games moved=$WINEPREFIX/drive_c/KSActivator-e2e-Moved
  local path
  for path in "$games" "$moved"; do
    if [ -e "$path" ] || [ -L "$path" ]; then
      fail "$path is there already"
    fi
  done
  moved_laid_out=("$games" "$moved")
  trap 'remove_moved_game; stop_own' EXIT
  game=$moved/Emperor
  game_w="C:\\KSActivator-e2e-Moved\\Emperor\\"
  lay_out '[Empty]'
  ln -s "$moved" "$games"
  # The entry as most installers write it, then quoted with its final "\".
  local location
  for location in "${game_w%\\}" "\"$game_w\""; do
    set_game_line "$mod" '[Empty]'
    wine reg add "$moved_uninstall_key" /v InstallLocation /t REG_SZ /d "$location" /f \
      </dev/null >/dev/null 2>&1 || fail "could not write the Uninstall entry"
    drive quiet <<STEPS
start /activate /quiet
expect-exit 0
start /deactivate /quiet
expect-exit 0
STEPS
    [ "$(sed -n 2p "$mod/KSinfo.dat" | tr -d '\r')" = "$game_w" ] ||
      fail "the game was not recorded by the entry's path ($location)"
  done
  echo "ok   one game reached through a link and by its entry's path is recorded once"
}

# The game folder answered in Greek, which the ANSI code page of a Western
# system cannot spell: KSinfo.dat, saved as ANSI, becomes UTF-8 with its mark
# to record it, and the mod goes into that folder and comes back out of it.
scenario_game-folder-in-greek() {
  game=$case_dir/Παιχνίδια/Emperor
  game_w=$(ks_windows_path "$game/")
  lay_out '[Empty]'
  drive first-run <<EOF
start
expect-input
type $(esc "$game_w")
key end
shot answered
ok
expect-label StatusLabel Unactive
close
expect-exit 0
EOF
  local info=$case_dir/orig/mod/KSinfo.dat
  set_game_line "$case_dir/orig/mod" "$game_w"
  { printf '\xef\xbb\xbf'; cat "$info"; } >"$info.new"
  mv "$info.new" "$info"
  unchanged_then_round_trip
}
