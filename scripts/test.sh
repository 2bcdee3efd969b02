#!/usr/bin/env bash
# Installs what is missing, builds every target and runs every test: the
# portable core natively with ASan and UBSan and the two-thread reader under
# ThreadSanitizer, while the shipped 32-bit build runs under wine32 in an
# emulated guest; then the Windows programs and the end-to-end tests under
# wine64 in a throwaway prefix. Every test case runs once; a failed case, a
# case that did not run, and under CI=true a skipped one, fail the run, each
# named in its section's summary; the last lines say where the time went.
# Arguments are passed to ctest (e.g. -R results).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build_root=${BUILD_ROOT:-$root/build}

if [[ ${ZIRK_SKIP_DEPS:-} != 1 ]]; then
    scripts/install-deps.sh
fi
started=$SECONDS
times=()
# Seconds since the start, for the breakdown printed at the end.
mark() {  # what
    times+=("$(printf '%5d s  %s' $((SECONDS - started)) "$1")")
}

# The 32-bit section is the longest: the guest that runs it is made (once per
# machine) from the first minute, and the 32-bit build comes first, so that
# the section starts as soon as both are there and the rest builds and runs
# beside it.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(
    rc=0
    scripts/guest-image.sh >"$work/guest.log" 2>&1 || rc=$?
    echo "$((SECONDS - started)) $rc" >"$work/guest.done"
) &
BUILD_ROOT=$build_root scripts/build.sh --only win32
mark "32-bit build done"
build_root=$(cd "$build_root" && pwd)
jobs=${TEST_JOBS:-2}
runner=()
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
# section, ctest started through "${runner[@]}" when that is set. The
# per-case report stays in the folder as ctest-junit.xml.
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
    (cd "$dir" && "${runner[@]}" ctest "${options[@]}" "$@") || result=1
    judge_section "${empty[@]}" "$title" "$junit" || result=1
    return $result
}

# The 32-bit section, in the background from the moment the guest is made.
# Its output is printed in its place below.
(
    while [[ ! -s $work/guest.done ]]; do sleep 2; done
    read -r at rc <"$work/guest.done"
    echo "$at guest image ready" >"$work/win32.times"
    if ((rc)); then
        sed 's/^/win32: /' "$work/guest.log"
        echo "win32: FAILED (the guest could not be made)"
        exit 1
    fi
    verdict=0
    ZIRK_GUEST_IMAGE_DIR=$(tail -n 1 "$work/guest.log") BUILD_ROOT=$build_root \
        scripts/test-win32.sh "$@" || verdict=$?
    echo "$((SECONDS - started)) 32-bit section done" >>"$work/win32.times"
    exit $verdict
) >"$work/win32.log" 2>&1 &
win32_pid=$!

# Beside the guest, which emulates as many processors as there are cores, the
# rest builds and the native sections run at a lower priority: the guest's
# window tests keep their pace, and nothing here depends on its own.
runner=(nice -n 10)
"${runner[@]}" env BUILD_ROOT="$build_root" scripts/build.sh --only win64 --only native \
    --only native-tsan
mark "other builds done"

echo "== native tests"
run_section "native tests" "$build_root/native" "$@" || status=1
mark "native tests done"

echo "== the two-thread reader under ThreadSanitizer"
run_section "ThreadSanitizer tests" "$build_root/native-tsan" "$@" || status=1
mark "ThreadSanitizer tests done"

# Window tests read focus and timing: they do not run beside the emulator.
echo "== the shipped 32-bit build under wine32, in an emulated guest"
# Its output so far, and the rest as it comes.
tail -n +1 -f --pid="$win32_pid" "$work/win32.log"
win32_verdict=0
wait "$win32_pid" || win32_verdict=$?
if ((win32_verdict == 10)); then
    skipped=1
elif ((win32_verdict)); then
    status=1
fi
if [[ -f $work/win32.times ]]; then
    while read -r at what; do
        times+=("$(printf '%5d s  %s' "$at" "$what")")
    done <"$work/win32.times"
fi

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

runner=()
echo "== Windows tests under Wine"
source scripts/wine-session.sh
wine_session_start "$build_root/wineprefix"
# wine-session.sh ends the session on exit; the folder of this run goes too.
trap 'wine_session_end; rm -rf "$work"' EXIT
state_before=$(shared_state)
run_section "Windows tests" "$build_root/win64" "$@" || status=1
state_after=$(shared_state)
if [[ $state_before != "$state_after" ]]; then
    echo "Windows tests: FAILED: the tests left the shared Wine prefix changed:" >&2
    diff <(echo "$state_before") <(echo "$state_after") >&2 || true
    status=1
fi
wine_session_end
mark "Windows tests done"

echo "== where the time went (seconds since the build started)"
printf '%s\n' "${times[@]}" | sort -n

if ((status)); then
    echo "test: FAILED" >&2
elif ((skipped)); then
    echo "test: passed, but some cases were skipped (listed above; under CI=true a skip fails)"
else
    echo "test: all passed"
fi
exit $status
