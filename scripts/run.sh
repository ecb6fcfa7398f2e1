#!/usr/bin/env bash
# Builds KSActivator.exe, lays out a demo mod folder and a demo game folder
# under build/demo/ (made up, fresh on every run), and starts the program
# under Wine with the mod folder as its working folder, as a player would.
#
# With DISPLAY set the window opens on that display: try it, close it when
# done. Without DISPLAY it takes the tour a newcomer would on a virtual
# display: answers the first-start question with the demo game folder,
# presses Activate, then Deactivate, saves a screenshot of each box and of the
# window, says where they are and ends the program.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
root=$(pwd)
# shellcheck source=scripts/deps.sh
source scripts/deps.sh
ks_require_packages "${KS_BUILD_PACKAGES[@]}"

echo "Building KSActivator.exe (preset win64)..."
cmake --preset win64 >/dev/null
# The driver plays the tour when there is no display.
cmake --build --preset win64 --target KSActivator driver
exe=$root/build/win64/src/KSActivator.exe
driver=$root/build/win64/e2e/driver.exe
if [ ! -f "$exe" ] || [ ! -f "$driver" ]; then
  echo "The build made no $exe or no $driver" >&2
  exit 1
fi

demo=$root/build/demo
# shellcheck source=e2e/fixtures.sh
source e2e/fixtures.sh
rm -rf "$demo/mod" "$demo/game"
ks_lay_out_game_folder "$demo/game"
ks_lay_out_mod_folder "$demo/mod" "[Empty]"
cp "$exe" "$demo/mod/"
game_w=$(ks_windows_path "$demo/game/")

# Wine's state of its own (made once, a minute the first time), so that
# ending the demo ends nothing else.
wine_state=$demo/wine
# shellcheck source=scripts/wine-env.sh
source scripts/wine-env.sh "$wine_state"

cat <<EOF

Demo mod folder:  $demo/mod
Demo game folder: $demo/game
When the program asks where Emperor is, type the game folder as Wine sees it:
  $game_w

EOF

if [ -n "${DISPLAY:-}" ]; then
  echo "Preparing Wine (the first time takes a minute)..."
  wine_ensure_prefix
  echo "Starting KSActivator.exe on $DISPLAY; close its window to end."
  cd "$demo/mod"
  wine KSActivator.exe
  exit 0
fi

# No display: a virtual one, and everything started here is ended here.
fail() {
  echo "$*" >&2
  exit 1
}
# shellcheck source=scripts/wine-session.sh
source scripts/wine-session.sh
finish() {
  stop_own
  rm -f "$demo/xvfb.display"
}
trap finish EXIT
start_xvfb "$demo"
echo "Preparing Wine (the first time takes a minute)..."
wine_ensure_prefix

echo "No DISPLAY: the tour on the virtual display $DISPLAY."
shots=$demo/shots
rm -rf "$shots" "$demo/tour"
mkdir -p "$shots" "$demo/tour"
cat >"$demo/tour/tour.steps" <<EOF
start
expect-input
shot 1-input-box
type $(ks_driver_text "$game_w")
ok
expect-label StatusLabel Unactive
shot 2-main-window
click Activate
expect-box
shot 3-activate-report
ok
click Deactivate
expect-box
shot 4-deactivate-report
ok
close
expect-exit 0
EOF
# A server a stopped tour left in the demo's own prefix goes first. Wine's
# background services start here, off the driver's output pipe.
wineserver -k </dev/null >/dev/null 2>&1 || true
start_wineserver
if ! ks_drive "$driver" "$demo/mod/KSActivator.exe" "$demo/mod" "$demo/tour/tour.steps" \
  "$demo/tour" "$shots/"; then
  echo "The tour stopped; Wine's messages: $demo/tour/wine.log" >&2
  exit 1
fi
echo
echo "Screenshots of the tour, in order:"
printf '  %s\n' "$shots"/*.png
echo "Ending the program."
