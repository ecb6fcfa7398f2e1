# shellcheck shell=bash
# Sourced by e2e/run-e2e.sh and scripts/run.sh: lays out a made-up mod folder
# and a made-up game folder, the way a player has them on disk, and runs the
# driver that plays a player's steps. Every file here is invented for testing
# and for the demo.

# The mod's files, section by section, as KSinfo.dat lists them. The sound
# section holds one new sound file, the mod's own version of one of the game's
# sound lists and the mod's version of a sound file of the game's own, which
# activation puts in place of the game's.
KS_BUILDINGS=(KS_Barracks.xbf KS_Palace.xbf)
KS_TEXTURES=(KS_Barracks.tga KS_Palace.tga)
KS_UNITS=(KS_Sardaukar.xbf)
KS_MODELS=(KS_Sardaukar.mdl)
KS_SOUNDS=(KS_Sounds.txt GeneralSFX.txt Palace_Ready.wav)
KS_STRINGS=(KS_Strings.txt)
# The game's four sound lists; the game stores the Ordos one in capitals.
KS_SOUND_LISTS=(AtreidesSFX.txt GeneralSFX.txt HarkonnenSFX.txt ORDOSSFX.txt)

# Prints each argument as one line ended by CR LF, as every text file of the
# program ends its lines.
ks_crlf() {
  local line
  for line in "$@"; do
    printf '%s\r\n' "$line"
  done
}

# A Windows path for a Linux one, through the Z: drive that Wine maps to /.
# A folder keeps a trailing slash as a trailing backslash.
ks_windows_path() {
  local path
  path=$(realpath -m "$1")
  [[ $1 == */ && $path != / ]] && path+=/
  path=${path//\//\\}
  printf 'Z:%s' "$path"
}

# The content of KSinfo.dat: ks_info_text STATE GAME-FOLDER-LINE
ks_info_text() {
  ks_crlf "$1" "$2" "Kestrane mod file list" \
    "${KS_BUILDINGS[@]}" "<textures>" "${KS_TEXTURES[@]}" "<units>" "${KS_UNITS[@]}" \
    "<model>" "${KS_MODELS[@]}" "<sfx>" "${KS_SOUNDS[@]}" "<strings>" "${KS_STRINGS[@]}"
}

# A made-up binary file: moves must carry every byte, line breaks and all.
ks_binary_file() {
  printf 'KS\0\1\2\377 %s\nmade-up data\r\nlone CR\rno final line break' "$2" >"$1"
}

# ks_lay_out_mod_folder FOLDER GAME-FOLDER-LINE [STATE]
# The mod folder as the mod's archive unpacks it: KSinfo.dat and every file
# it lists.
ks_lay_out_mod_folder() {
  local folder=$1 game=$2 state=${3:-Unactive} name
  mkdir -p "$folder"
  ks_info_text "$state" "$game" >"$folder/KSinfo.dat"
  for name in "${KS_BUILDINGS[@]}" "${KS_TEXTURES[@]}" "${KS_UNITS[@]}" "${KS_MODELS[@]}" \
    "${KS_STRINGS[@]}"; do
    ks_binary_file "$folder/$name" "Kestrane $name"
  done
  ks_crlf "KS_Sardaukar_Attack.wav" "KS_Sardaukar_Die.wav" "KS_Palace_Ready.wav" \
    >"$folder/KS_Sounds.txt"
  ks_crlf "General_Click.wav" "General_Alarm.wav" "KS_General_Kestrane.wav" \
    >"$folder/GeneralSFX.txt"
  ks_crlf "RIFF the Kestrane palace is ready" >"$folder/Palace_Ready.wav"
}

# ks_lay_out_game_folder FOLDER
# A game installation: the program file, one building of the game's own (so
# one data folder exists before activation and must stay after it), the four
# sound lists and a sound file of its own that the mod replaces (not text: it
# must come back byte for byte).
ks_lay_out_game_folder() {
  local folder=$1 list
  mkdir -p "$folder/data/sfx" "$folder/data/3ddata/buildings"
  printf 'MZ made-up game program\n' >"$folder/Emperor.exe"
  ks_binary_file "$folder/data/3ddata/buildings/HQ.xbf" "the game's own building"
  for list in "${KS_SOUND_LISTS[@]}"; do
    ks_crlf "${list%SFX.txt}_Select.wav" "${list%SFX.txt}_Move.wav" "${list%SFX.txt}_Attack.wav" \
      >"$folder/data/sfx/$list"
  done
  ks_binary_file "$folder/data/sfx/Palace_Ready.wav" "the game's own sound"
}

# A text for a driver step: backslashes and double quotes escaped.
ks_driver_text() {
  local text=${1//\\/\\\\}
  printf '%s' "${text//\"/\\\"}"
}

# ks_drive DRIVER PROGRAM MOD STEPS WORK SHOT-PREFIX
# Runs the end-to-end driver (e2e/driver.cpp) under Wine: it starts PROGRAM
# in the folder MOD (a Linux path, or a Windows one such as "C:\Mods\KS")
# and plays the steps in the file STEPS against it. Each
# screenshot it asks for is saved as SHOT-PREFIX<name>.png; for each request
# step the function ks_on_request, when the caller defines one, is called with
# the request's name; WORK holds the files it waits for and Wine's messages
# (wine.log). Prints the driver's lines; fails when the driver reports a
# failure.
ks_drive() {
  local spoke=$5/driver.spoke status=0
  rm -f "$spoke"
  ks_drive_once "$@" || status=$?
  # Now and then, under load, Wine fails to start a program at all: the
  # driver ends at once without a word (it says "ok" or "FAIL" for every
  # step). That is tried once more.
  if [ "$status" -ne 0 ] && [ ! -e "$spoke" ]; then
    echo "     the driver ended with code $status before it said anything; once more"
    status=0
    ks_drive_once "$@" || status=$?
  fi
  return "$status"
}

ks_drive_once() {
  local driver=$1 program=$2 mod=$3 steps=$4 work=$5 prefix=$6 line shot
  [[ $mod =~ ^[A-Za-z]:\\ ]] || mod=$(ks_windows_path "$mod")
  # A program in the prefix's own drive is started by its C: path, as a
  # player's is: the program works in its own folder, as that path names it.
  [[ $program =~ ^[A-Za-z]:\\ ]] || program=$(ks_windows_path "$program")
  timeout 90 wine "$driver" "$program" "$mod" \
    "$(ks_windows_path "$steps")" "$(ks_windows_path "$work")" \
    </dev/null 2>>"$work/wine.log" | while IFS= read -r line; do
    # Read straight from the pipe: a filter in between would hold the
    # driver's request for a screenshot in its buffer.
    line=${line%$'\r'}
    : >"$work/driver.spoke"
    case $line in
    'SHOT '*)
      shot=$prefix${line#SHOT }.png
      import -window root "$shot"
      : >"$work/${line#SHOT }.done"
      echo "     screenshot $shot"
      ;;
    'REQUEST '*)
      # The caller's part of the scenario, done while the driver waits.
      if declare -F ks_on_request >/dev/null; then
        ks_on_request "${line#REQUEST }" || echo "     request ${line#REQUEST } failed"
      fi
      : >"$work/${line#REQUEST }.done"
      echo "     done: ${line#REQUEST }"
      ;;
    *) echo "$line" ;;
    esac
  done
}
