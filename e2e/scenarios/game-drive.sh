# shellcheck shell=bash
# The game on drive D:, a tmpfs of its own (a move between the drives is a
# copy and a delete, as between two disks on Windows, and the drive can be
# full), the mod on C:. Mounting needs root: without it the scenario is
# skipped.
# The runner sets the globals a scenario uses (e2e/helpers.sh lists them).
# shellcheck disable=SC2154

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
    skip "mounting a tmpfs as drive D: needs root"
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
  # shellcheck disable=SC2034 # drive starts the program by this path
  mod_w="C:\\ks-e2e\\$scenario"
  rm -rf "$mod"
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
  # The large texture first: the first partial copy in the textures folder
  # is then its own, and the kill comes while it is being written.
  # shellcheck disable=SC2034 # the sections of e2e/fixtures.sh
  local KS_TEXTURES=(KS_Terrain.tga KS_Barracks.tga KS_Palace.tga)
  lay_out
  head -c 3000000 /dev/urandom >"$mod/KS_Terrain.tga"
  snapshot orig
  drive activate <<EOS
start
click Activate
expect-message $(report_of disk-full-entry KS_Terrain.tga)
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
  # The large texture first: the first partial copy in the textures folder
  # is then its own, and the kill comes while it is being written.
  # shellcheck disable=SC2034 # the sections of e2e/fixtures.sh
  local KS_TEXTURES=(KS_Terrain.tga KS_Barracks.tga KS_Palace.tga)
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

