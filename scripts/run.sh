#!/usr/bin/env bash
# Builds KSActivator.exe, lays out a demo mod folder and a demo game folder
# under build/demo/ (made up, fresh on every run), and starts the program
# under Wine with the mod folder as its working folder, as a player would.
#
# With DISPLAY set the window opens on that display: try it, close it when
# done. Without DISPLAY it runs on a virtual display, saves a screenshot of
# the window after it has come up, says where the screenshot is and ends the
# program.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
root=$(pwd)
# shellcheck source=scripts/deps.sh
source scripts/deps.sh
ks_require_packages "${KS_BUILD_PACKAGES[@]}"

echo "Building KSActivator.exe (preset win64)..."
cmake --preset win64 >/dev/null
cmake --build --preset win64 --target KSActivator
exe=$root/build/win64/src/KSActivator.exe
[ -f "$exe" ] || {
  echo "The build made no $exe" >&2
  exit 1
}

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
xvfb_pid='' app_pid=''
finish() {
  [ -n "$app_pid" ] && wineserver -k </dev/null >/dev/null 2>&1
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -f "$demo/xvfb.display"
  return 0
}
trap finish EXIT
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$demo/xvfb.display" \
  </dev/null >"$demo/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$demo/xvfb.display" ] && break
  sleep 0.1
done
[ -s "$demo/xvfb.display" ] || {
  echo "Xvfb did not start (see $demo/xvfb.log)" >&2
  exit 1
}
DISPLAY=":$(tr -d '\n' <"$demo/xvfb.display")"
export DISPLAY
echo "Preparing Wine (the first time takes a minute)..."
wine_ensure_prefix

echo "No DISPLAY: running on the virtual display $DISPLAY."
(cd "$demo/mod" && exec wine KSActivator.exe </dev/null >"$demo/wine.log" 2>&1) &
app_pid=$!
# The first start asks for the game folder: wait for that box, then give the
# window a moment to paint.
shot=$demo/KSActivator.png
for _ in $(seq 60); do
  xwininfo -root -tree 2>/dev/null | grep -q '"Emperor folder?"' && break
  kill -0 "$app_pid" 2>/dev/null || break
  sleep 0.5
done
sleep 1
if ! kill -0 "$app_pid" 2>/dev/null; then
  echo "KSActivator.exe ended early; its output:" >&2
  cat "$demo/wine.log" >&2
  exit 1
fi
import -window root "$shot"
echo "Screenshot of the window: $shot"
echo "Ending the program."
