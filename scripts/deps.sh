# shellcheck shell=bash
# Sourced by the project's scripts: ks_require_packages PKG... installs the
# Debian packages that are missing (as root), or prints the exact command and
# fails.
ks_require_packages() {
  local missing=()
  local pkg
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages. Install them with:" >&2
    echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
    return 1
  fi
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q >/dev/null
  apt-get install -y -q --no-install-recommends "${missing[@]}" >/dev/null
}

# What building and testing for both platforms needs (read by the scripts that
# source this file).
# shellcheck disable=SC2034
KS_BUILD_PACKAGES=(cmake ninja-build g++ googletest libssl-dev g++-mingw-w64-x86-64
  g++-mingw-w64-i686 wine wine64 fonts-wine fonts-liberation xvfb xauth x11-utils imagemagick)
# What building the exe to ship needs, and no more (scripts/package.sh).
# shellcheck disable=SC2034
KS_SHIP_PACKAGES=(cmake ninja-build googletest g++-mingw-w64-x86-64)
# Sanitizers, the fuzzer, memcheck, shellcheck and file for the tests.
# shellcheck disable=SC2034
KS_CHECK_PACKAGES=(clang clang-format libclang-rt-14-dev valgrind git shellcheck file locales)
