#!/usr/bin/env bash
# Runs the Windows tests of the shipped 32-bit build (the i686 programs, the
# end-to-end tests and the demo's quick flow from the 32-bit kit) under wine32
# in the emulated guest that scripts/guest-image.sh makes: this machine's
# kernel cannot run 32-bit code. The guest sees the project and the build at
# the same paths as here and runs ctest on $BUILD_ROOT/win32 there, one test
# per program, each writing GoogleTest's report of its cases. Lines that
# report start with "win32"; the reports and screenshots come back to
# $BUILD_ROOT/win32/guest/. Exits as scripts/test-summary.py does (10: passed
# with skipped cases, outside CI).
# Arguments are passed to ctest (e.g. -R e2e_). ZIRK_GUEST_IMAGE_DIR names a
# guest made earlier instead of the cached one; ZIRK_KILL_POINTS_WIN32 (2)
# is how often the interrupted-installation test kills a run there.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build_root=${BUILD_ROOT:-$root/build}
build_root=$(cd "$build_root" && pwd)
win32=$build_root/win32
if [[ ! -f $win32/CTestTestfile.cmake ]]; then
    echo "win32: $win32 is not built (scripts/build.sh)" >&2
    exit 1
fi

started=$SECONDS
image_dir=${ZIRK_GUEST_IMAGE_DIR:-$(scripts/guest-image.sh)}
echo "win32: guest image ready after $((SECONDS - started)) s"

job=$(mktemp -d /var/tmp/zirk-win32.XXXXXX)
trap 'rm -rf "$job"' EXIT
# The project without its builds and history, and the 32-bit build without
# its objects: what the tests read and start.
mkdir -p "$job/project" "$job/build/win32"
tar -C "$root" --exclude=./.git --exclude=./build --exclude='./build-*' \
    --exclude="./${build_root#"$root"/}" -cf - . | tar -C "$job/project" -xf -
tar -C "$win32" --exclude='*.obj' --exclude='*.a' --exclude=./shots --exclude=./guest \
    --exclude='./*wineprefix*' --exclude=./Testing --exclude=./gtest-results \
    -cf - . | tar -C "$job/build/win32" -xf -
if [[ -d $build_root/dist ]]; then
    cp -a "$build_root/dist" "$job/build/dist"
fi

ctest_args=$(printf '%q ' "$@")
cat >"$job/job.sh" <<JOB
set -u
mkdir -p '$root'
mount --bind /job/project '$root'
mkdir -p '$build_root'
mount --bind /job/build '$build_root'
cd '$root'
source scripts/wine-session.sh
export ZIRK_PREFIX_TEMPLATE=/root/zirk-prefix
# The emulator is slow: fewer kill points than under wine64.
export ZIRK_KILL_POINTS=${ZIRK_KILL_POINTS_WIN32:-2}
wine_session_start /root/prefix
echo "win32: \$(wine cmd /c ver 2>/dev/null | tr -d '\r' | grep -v '^\$')"
status=0
ctest --test-dir '$win32' --output-on-failure --output-junit /job/out/junit.xml \
    -j"\${TEST_JOBS:-2}" $ctest_args || status=\$?
wine_session_end
[[ -d '$win32/shots' ]] && cp -a '$win32/shots' /job/out/
[[ -d '$win32/gtest-results' ]] && cp -a '$win32/gtest-results' /job/out/gtest
exit \$status
JOB

out=$win32/guest
ZIRK_GUEST_TIMEOUT=${ZIRK_GUEST_TIMEOUT:-3600} scripts/guest/run.sh "$image_dir" "$job" "$out" 2>&1 |
    sed -u 's/\r$//; /^win32:/!s/^/win32| /'
rc=$(cat "$out/job.rc" 2>/dev/null || echo none)
echo "win32: guest run took $((SECONDS - started)) s; screenshots in $out/shots"
# The verdict over every case, from GoogleTest's reports and ctest's.
empty=()
(($#)) && empty=(--allow-empty)
verdict=0
scripts/test-summary.py "${empty[@]}" win32 "$out/junit.xml" "$out"/gtest/*.xml || verdict=$?
if [[ $rc != 0 ]] && ((verdict == 0 || verdict == 10)); then
    echo "win32: FAILED (ctest in the guest ended with $rc)" >&2
    verdict=1
fi
exit $verdict
