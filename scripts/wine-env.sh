# shellcheck shell=bash
# Sourced with one argument, a folder for Wine's state. Sets up a private,
# quiet, deterministic Wine environment and defines wine_ensure_prefix.
ks_wine_state=$(mkdir -p "$1" && cd "$1" && pwd)
export WINEPREFIX="$ks_wine_state/prefix"
export WINEARCH=win64
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe=d"
export HOME="$ks_wine_state/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache"
export XDG_RUNTIME_DIR="$ks_wine_state/run"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

# Creates the prefix once (about 10 s), under a lock so that parallel tests
# wait for it instead of racing.
wine_ensure_prefix() {
  [ -f "$WINEPREFIX/.ks-ready" ] && return 0
  (
    flock 9
    if [ ! -f "$WINEPREFIX/.ks-ready" ]; then
      wine wineboot -i </dev/null >/dev/null 2>&1 9>&- || true
      # No window manager on a virtual display: Wine draws the frames itself.
      wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f </dev/null >/dev/null 2>&1 9>&-
      timeout 60 wineserver -w || true
      touch "$WINEPREFIX/.ks-ready"
    fi
  ) 9>"$ks_wine_state/prefix.lock"
}

# Makes sure a wineserver is up, and when this call starts it, starts Wine's
# background services too, with standard input and output on /dev/null:
# started by a test program instead, they would inherit its output pipe, and
# ctest would wait for that pipe to close long after the program ended. The
# server ends by itself a while after its last program.
wine_ensure_session() {
  (
    flock 9
    # The lock's descriptor stays out of the processes that outlive this.
    if wineserver -p30 </dev/null >/dev/null 2>&1 9>&-; then
      wine wineboot </dev/null >/dev/null 2>&1 9>&- || true
    fi
  ) 9>"$ks_wine_state/session.lock"
}
