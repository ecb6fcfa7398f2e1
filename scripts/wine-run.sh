#!/usr/bin/env bash
# Runs a Windows program under Wine with all of Wine's state kept in one
# folder of the build tree (first argument), quiet and without install
# prompts. Used by ctest as the cross-compiling emulator.
set -euo pipefail
state=$1
shift
# shellcheck source=scripts/wine-env.sh
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh" "$state"
wine_ensure_prefix
wine_ensure_session
# Wine's console turns "\n" into "\r\n"; ctest and gtest's test listing want "\n".
set +e
wine "$@" 2> >(tr -d '\r' >&2) | tr -d '\r'
status=${PIPESTATUS[0]}
wait
exit "$status"
