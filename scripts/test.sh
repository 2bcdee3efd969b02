#!/usr/bin/env bash
# Installs what is missing, builds every target and runs every test: the
# portable core natively with ASan and UBSan, the two-thread reader under
# ThreadSanitizer, then the Windows programs and the end-to-end tests under
# wine64 in a throwaway prefix, then the same for the shipped 32-bit build
# under wine32 in an emulated guest. Every test case runs once; a failed case, a
# case that did not run, and under CI=true a skipped one, fail the run, each
# named in its section's summary.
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
skipped=0

# The rule for one section, from its JUnit reports (ctest's, or
# GoogleTest's own --gtest_output=xml for programs run without ctest):
# scripts/test-summary.py prints the result line; a failed case, a case that
# did not run or an empty section fails it, and so does a skip under
# CI=true; a skip outside CI is noted for the final line.
judge_section() {  # [--allow-empty] title report...
    local verdict=0
    scripts/test-summary.py "$@" || verdict=$?
    if ((verdict == 10)); then
        skipped=1
        return 0
    fi
    return $((verdict != 0))
}

# Runs the ctest tests of one build folder, each case once, and judges the
# section. The per-case report stays in the folder as ctest-junit.xml.
run_section() {  # title, build folder, ctest arguments...
    local title=$1 dir=$2
    shift 2
    local junit=$dir/ctest-junit.xml
    local options=(--output-on-failure -j"$jobs" --test-output-size-passed 65536
                   --test-output-size-failed 1048576 --output-junit "$junit")
    # With a filter given, a folder may rightly have no matching case.
    local empty=(--allow-empty)
    (($#)) || { options+=(--no-tests=error); empty=(); }
    rm -f "$junit"
    local result=0
    (cd "$dir" && ctest "${options[@]}" "$@") || result=1
    judge_section "${empty[@]}" "$title" "$junit" || result=1
    return $result
}

echo "== native tests"
run_section "native tests" "$build_root/native" "$@" || status=1

echo "== the two-thread reader under ThreadSanitizer"
run_section "ThreadSanitizer tests" "$build_root/native-tsan" "$@" || status=1

# What all Windows test programs share in the one prefix, and each must
# leave as it found it: the file type the setup registers, scratch keys,
# drive letters and the tests' temporary folders.
shared_state() {
    local key
    for key in 'HKCR\.pas' 'HKCR\pas'; do
        LC_ALL=C wine reg query "$key" /s </dev/null 2>/dev/null | tr -d '\r' || true
    done
    LC_ALL=C wine reg query 'HKCU\Software' </dev/null 2>/dev/null | tr -d '\r' |
        grep -i zirk || true
    find "$WINEPREFIX/dosdevices" -mindepth 1 -maxdepth 1 -printf '%f -> %l\n' | sort
    find "$WINEPREFIX"/drive_c/users/*/Temp -mindepth 1 -maxdepth 1 -iname 'zirk*' | sort
}

# Window tests read focus and timing: they do not run beside the emulator.
guest_ready=0
wait "$guest_pid" && guest_ready=1

echo "== Windows tests under Wine"
source scripts/wine-session.sh
wine_session_start "$build_root/wineprefix"
state_before=$(shared_state)
run_section "Windows tests" "$build_root/win64" "$@" || status=1
state_after=$(shared_state)
if [[ $state_before != "$state_after" ]]; then
    echo "Windows tests: FAILED: the tests left the shared Wine prefix changed:" >&2
    diff <(echo "$state_before") <(echo "$state_after") >&2 || true
    status=1
fi
wine_session_end

echo "== the shipped 32-bit build under wine32, in an emulated guest"
if ((guest_ready)); then
    verdict=0
    ZIRK_GUEST_IMAGE_DIR=$(tail -n 1 "$guest_log") BUILD_ROOT=$build_root \
        scripts/test-win32.sh "$@" || verdict=$?
    if ((verdict == 10)); then
        skipped=1
    elif ((verdict)); then
        status=1
    fi
else
    sed 's/^/win32: /' "$guest_log" >&2
    echo "win32: FAILED (the guest could not be made)" >&2
    status=1
fi
rm -f "$guest_log"

if ((status)); then
    echo "test: FAILED" >&2
elif ((skipped)); then
    echo "test: passed, but some cases were skipped (listed above; under CI=true a skip fails)"
else
    echo "test: all passed"
fi
exit $status
