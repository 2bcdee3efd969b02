#!/usr/bin/env bash
# Installs what is missing, builds every target and runs every test: the
# portable core natively with sanitizers, then the Windows programs and the
# end-to-end tests under wine64 in a throwaway prefix.
# Arguments are passed to ctest (e.g. -R results).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build_root=${BUILD_ROOT:-$root/build}

if [[ ${ZIRK_SKIP_DEPS:-} != 1 ]]; then
    scripts/install-deps.sh
fi
BUILD_ROOT=$build_root scripts/build.sh
build_root=$(cd "$build_root" && pwd)

jobs=${TEST_JOBS:-2}
status=0
echo "== native tests"
(cd "$build_root/native" && ctest --output-on-failure -j"$jobs" "$@") || status=1

echo "== Windows tests under Wine"
source scripts/wine-session.sh
wine_session_start "$build_root/wineprefix"
# Window tests under Wine depend on the timing of a shared display: a test
# that fails once is run once more, and one that fails twice fails the run.
(cd "$build_root/win64" && ctest --output-on-failure -j"$jobs" --repeat until-pass:2 "$@") || status=1
wine_session_end

if ((status)); then
    echo "test: FAILED" >&2
else
    echo "test: all passed"
fi
exit $status
