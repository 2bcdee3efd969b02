#!/usr/bin/env bash
# Kills an installation at many points spread over its run, each followed by
# a start of the installer that must restore the disk exactly (the
# end-to-end test e2e_interrupted_install_test), on the x86_64 build under
# wine64 and on the shipped 32-bit build in the emulated guest. Prints how
# many points were tried and how many were restored exactly.
# Usage: scripts/kill-points.sh [x86_64 points, default 50] [32-bit points, default 10]
# A count of 0 leaves that build out.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build_root=${BUILD_ROOT:-$root/build}
x64=${1:-50}
x86=${2:-10}
test='^e2e_interrupted_install_test'
status=0

if ((x64 > 0)); then
    BUILD_ROOT=$build_root scripts/build.sh --only win64
    build_root=$(cd "$build_root" && pwd)
    (
        source scripts/wine-session.sh
        wine_session_start "$build_root/wineprefix"
        trap wine_session_end EXIT
        ZIRK_KILL_POINTS=$x64 ctest --test-dir "$build_root/win64" -V -R "$test"
    ) | grep -E '^[0-9]+: (kill points|.*Failure|.*Which is)|tests passed|tests failed' ||
        status=1
fi
if ((x86 > 0)); then
    BUILD_ROOT=$build_root scripts/build.sh --only win32
    ZIRK_KILL_POINTS_WIN32=$x86 BUILD_ROOT=$build_root scripts/test-win32.sh -V -R "$test" |
        grep -E 'kill points|Failure|Which is|tests passed|tests failed|^win32:' || status=1
fi
exit $status
