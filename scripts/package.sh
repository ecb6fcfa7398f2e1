#!/usr/bin/env bash
# scripts/package.sh [OUTDIR]: builds the exe to ship (preset win64: x86_64,
# MinSizeRel, static, stripped; the build the tests run) and writes it with
# the players' guide into OUTDIR (default build/ship/), ready to be zipped
# into the mod's archive. OUTDIR then holds exactly KSActivator.exe and
# "KSActivator readme.txt" (the guide from docs/, with Windows line ends),
# and prints the exe's SHA-256.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# OUTDIR is taken relative to the folder the script was started from.
out=$(realpath -m -- "${1:-$root/build/ship}")
cd "$root"
# shellcheck source=scripts/deps.sh
source scripts/deps.sh
ks_require_packages "${KS_SHIP_PACKAGES[@]}"

exe_name=KSActivator.exe
guide_name="KSActivator readme.txt"
guide=docs/$guide_name

# A folder that holds anything else is not ours to empty.
if [ -e "$out" ]; then
  if [ ! -d "$out" ]; then
    echo "$out is not a folder" >&2
    exit 1
  fi
  stray=$(find "$out" -mindepth 1 -maxdepth 1 ! -name "$exe_name" ! -name "$guide_name")
  if [ -n "$stray" ]; then
    printf '%s holds more than %s and "%s":\n%s\nChoose an empty or new folder.\n' \
      "$out" "$exe_name" "$guide_name" "$stray" >&2
    exit 1
  fi
fi

# Notepad and any Windows code page show the guide alike only in plain ASCII.
if LC_ALL=C grep -n $'[^ -~\r]' "$guide" >&2; then
  echo "$guide: the lines above hold characters other than printable ASCII" >&2
  exit 1
fi

echo "Building $exe_name (preset win64)..."
cmake --preset win64 >/dev/null
cmake --build --preset win64 --target KSActivator
exe=build/win64/src/$exe_name
if [ ! -f "$exe" ]; then
  echo "The build made no $exe" >&2
  exit 1
fi

mkdir -p "$out"
cp -- "$exe" "$out/$exe_name"
# CRLF line ends whatever the checkout has, for Windows Notepad.
sed 's/\r*$/\r/' "$guide" >"$out/$guide_name"

echo "Ready to zip: $out"
ls -l "$out"
# The build is known by its digest: for the mod's download page, and for a
# player to check with certutil -hashfile KSActivator.exe SHA256.
digest=$(sha256sum -- "$out/$exe_name" | cut -d' ' -f1)
echo "SHA-256 of $exe_name: $digest"
