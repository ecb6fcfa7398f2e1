# shellcheck shell=bash
# Sourced after scripts/wine-env.sh by e2e/run-e2e.sh and scripts/run.sh: a
# virtual display and a wineserver that stays up between Wine programs, both
# started, checked and ended here, and nothing ended that was not started
# here. The caller defines fail MESSAGE (say what went wrong, then exit).
#
#   start_xvfb FOLDER   Xvfb on a free display (its number and log in FOLDER);
#                       sets DISPLAY and xvfb_pid
#   start_wineserver    the wineserver and Wine's background services; sets
#                       wineserver_pid
#   stop_own            ends both, each only while its process id is still it

xvfb_pid='' wineserver_pid=''

# True when PID is a live process whose name starts with NAME (a process id
# can be reused, so the name is checked before anything is done to it; Debian
# names the server wineserver64). A process that has ended and not yet been
# reaped counts as gone.
is_process() {
  local stat
  [ -n "$1" ] && stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
  [[ $stat =~ ^[0-9]+\ \((.*)\)\ ([A-Za-z]) ]] || return 1
  [[ ${BASH_REMATCH[1]} == "$2"* && ${BASH_REMATCH[2]} != Z ]]
}

start_xvfb() {
  local number_file=$1/xvfb.display log=$1/xvfb.log _
  rm -f "$number_file"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$number_file" \
    </dev/null >"$log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$number_file" ] && break
    # Any name: just after the start the child may not be Xvfb yet, only
    # the shell that is about to become it.
    is_process "$xvfb_pid" "" || fail "Xvfb did not start (see $log)"
    sleep 0.1
  done
  [ -s "$number_file" ] || fail "Xvfb gave no display number (see $log)"
  DISPLAY=":$(tr -d '\n' <"$number_file")"
  export DISPLAY
}

# Wine's own background services and desktop start here, with standard input
# and output on /dev/null so that they hold no test's pipe.
start_wineserver() {
  wineserver -f -p </dev/null >/dev/null 2>&1 &
  wineserver_pid=$!
  # A Wine program started before the server listens would start a server
  # of its own; the server holds its lock, then its socket, once it is ready.
  local _ fd
  for _ in $(seq 100); do
    is_process "$wineserver_pid" wineserver || break
    for fd in "/proc/$wineserver_pid/fd/"*; do
      [[ $(readlink "$fd" 2>/dev/null) == socket:* ]] && break 2
    done
    sleep 0.05
  done
  sleep 0.1
  wine wineboot </dev/null >/dev/null 2>&1 || true
  is_process "$wineserver_pid" wineserver || fail "the wineserver did not stay up"
}

# Ends the Wine programs of our prefix and its server, then the display.
stop_own() {
  if is_process "$wineserver_pid" wineserver; then
    wineserver -k </dev/null >/dev/null 2>&1 || true
    local _
    for _ in $(seq 50); do
      is_process "$wineserver_pid" wineserver || break
      sleep 0.1
    done
    is_process "$wineserver_pid" wineserver && kill "$wineserver_pid"
  fi
  if is_process "$xvfb_pid" Xvfb; then
    kill "$xvfb_pid"
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  return 0
}
