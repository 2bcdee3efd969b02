#!/usr/bin/env bash
# Installs what is missing, builds every target and runs every test: the
# portable core natively with sanitizers, then the Windows programs and the
# end-to-end tests under wine64 in a throwaway prefix, then the same for the
# shipped 32-bit build under wine32 in an emulated guest.
# Arguments are passed to ctest (e.g. -R results).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build_root=${BUILD_ROOT:-$root/build}

if [[ ${ZIRK_SKIP_DEPS:-} != 1 ]]; then
    scripts/install-deps.sh
fi
# The guest that runs the 32-bit build is made once per machine; when it is
# not there yet, that happens while the rest builds.
guest_log=$(mktemp)
scripts/guest-image.sh >"$guest_log" 2>&1 &
guest_pid=$!
BUILD_ROOT=$build_root scripts/build.sh
build_root=$(cd "$build_root" && pwd)

jobs=${TEST_JOBS:-2}
status=0
echo "== native tests"
(cd "$build_root/native" && ctest --output-on-failure -j"$jobs" "$@") || status=1

# Window tests read focus and timing: they do not run beside the emulator.
guest_ready=0
wait "$guest_pid" && guest_ready=1

echo "== Windows tests under Wine"
source scripts/wine-session.sh
wine_session_start "$build_root/wineprefix"
# Window tests under Wine depend on the timing of a shared display: a test
# that fails once is run once more, and one that fails twice fails the run.
(cd "$build_root/win64" && ctest --output-on-failure -j"$jobs" --repeat until-pass:2 "$@") || status=1
wine_session_end

echo "== the shipped 32-bit build under wine32, in an emulated guest"
if ((guest_ready)); then
    ZIRK_GUEST_IMAGE_DIR=$(tail -n 1 "$guest_log") BUILD_ROOT=$build_root \
        scripts/test-win32.sh "$@" || status=1
else
    sed 's/^/win32: /' "$guest_log" >&2
    echo "win32: FAILED (the guest could not be made)" >&2
    status=1
fi
rm -f "$guest_log"

if ((status)); then
    echo "test: FAILED" >&2
else
    echo "test: all passed"
fi
exit $status
