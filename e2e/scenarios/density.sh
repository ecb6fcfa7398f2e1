# shellcheck shell=bash
# Sharp on every screen: the window and the boxes at each pixel density as
# their layout rules give them there, whether the program starts at that
# density or is moved to it (another monitor, another scale) while it runs.
# The runner sets the globals a scenario uses (e2e/helpers.sh lists them).
# shellcheck disable=SC2154

# leave_density: Windows' own density again, for the scenarios after this one
# in the session, then what the runner leaves on the way out.
leave_density() {
  set_dpi 96
  stop_own
}

# set_dpi N: the density the programs Wine starts from now on have (the
# prefix's LogPixels); 96, Windows' own, removes the value.
set_dpi() {
  local key='HKCU\Control Panel\Desktop'
  if [ "$1" = 96 ]; then
    wine reg delete "$key" /v LogPixels /f </dev/null >/dev/null 2>&1 || true
  else
    wine reg add "$key" /v LogPixels /t REG_DWORD /d "$1" /f </dev/null >/dev/null 2>&1 ||
      fail "could not set LogPixels to $1 in the Wine prefix"
  fi
}

# The input box of the first start, the window, and a report box (30 entries,
# too many for the message box), first with the program started at each
# density, then moved there from another (the driver sends what Windows
# sends: WM_GETDPISCALEDSIZE, then WM_DPICHANGED): the same outer sizes and
# the same controls in the same places. Wine goes on drawing a window's frame
# at the density it started with, so the report box, whose inside follows its
# client area, is compared once it is moved back to that density.
scenario_density-change() {
  trap leave_density EXIT
  local dpi from layouts
  layouts=$(ks_windows_path "$case_dir")
  for dpi in 96 120 144 192; do
    lay_out_afresh '[Empty]'
    with_missing_entries "$mod" 30 >"$case_dir/report.txt"
    set_dpi "$dpi"
    drive "started-at-$dpi" <<EOF
start
expect-input
save-layout $(esc "$layouts\\$dpi-input.layout")
shot input-box-$dpi
type $(esc "$game_w")
ok
save-layout $(esc "$layouts\\$dpi-main.layout")
shot main-window-$dpi
click Activate
expect-report-file $(ks_windows_path "$case_dir/report.txt")
save-layout $(esc "$layouts\\$dpi-report.layout")
shot report-$dpi
ok
close
expect-exit 0
EOF
  done
  for dpi in 96 120 144 192; do
    from=96
    [ "$dpi" != 96 ] || from=144
    lay_out_afresh '[Empty]'
    with_missing_entries "$mod" 30 >"$case_dir/report.txt"
    set_dpi "$from"
    drive "moved-to-$dpi" <<EOF
start
expect-input
dpi $dpi
expect-layout-as $(esc "$layouts\\$dpi-input.layout")
shot input-box-moved-to-$dpi
type $(esc "$game_w")
ok
dpi $dpi
expect-layout-as $(esc "$layouts\\$dpi-main.layout")
shot main-window-moved-to-$dpi
click Activate
expect-report-file $(ks_windows_path "$case_dir/report.txt")
dpi $dpi
shot report-moved-to-$dpi
dpi $from
expect-layout-as $(esc "$layouts\\$from-report.layout")
ok
close
expect-exit 0
EOF
  done
  set_dpi 96
}
