#!/usr/bin/env bash
# The main job: installs what it needs, builds what it runs, packs both kits
# (scripts/make-dist.sh), then in a fresh Wine prefix (inside Xvfb when there
# is no display) runs the x86_64 installer unattended through its settings
# file's AutoRun and drives the installer and the setup program as a
# first-time user would (tests/e2e/demo_driver.cpp). Every window passed is
# saved as a picture in $BUILD_ROOT/demo/; a short summary is printed.
#
# Usage: scripts/demo.sh                 the driven demo
#        scripts/demo.sh --interactive   with a display: build, pack and start
#                                        the installer for a person to click
#                                        through
#        scripts/demo.sh --quick DIR     the test suite's form: the kit of the
#                                        configured and built folder DIR (win64,
#                                        or win32 where 32-bit code runs),
#                                        no pauses, its own prefix and display
# BUILD_ROOT (default build/) chooses the build folder; ZIRK_SKIP_DEPS=1 skips
# the package check.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

usage() {
    sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2
    exit 2
}

mode=demo
case ${1:-} in
    "") ;;
    --interactive) mode=interactive ;;
    --quick) (($# == 2)) || usage; mode=quick; quick_build=$2 ;;
    *) usage ;;
esac

# Windows form of a Unix path (Wine maps Z: to /).
windows_path() {
    local path=${1//\//\\}
    printf 'Z:%s' "$path"
}

if [[ $mode == quick ]]; then
    build=$(cd "$quick_build" && pwd)
    target=$(basename "$build")
    build_root=$(dirname "$build")
    shots=$build/shots/demo
    prefix=$build/demo-wineprefix
    # Windows of other tests on a shared display would spoil the pictures.
    export ZIRK_OWN_DISPLAY=1
    BUILD_ROOT=$build_root scripts/make-dist.sh --no-build "$target" >/dev/null
else
    if [[ $mode == interactive && -z ${DISPLAY:-} ]]; then
        echo "demo: --interactive needs a display (DISPLAY is not set)" >&2
        exit 2
    fi
    if [[ ${ZIRK_SKIP_DEPS:-} != 1 ]]; then
        scripts/install-deps.sh --demo
    fi
    build_root=${BUILD_ROOT:-$root/build}
    # Only what the demo runs; scripts/test.sh builds the rest in the same
    # folders.
    BUILD_ROOT=$build_root scripts/build.sh --demo
    build_root=$(cd "$build_root" && pwd)
    BUILD_ROOT=$build_root scripts/make-dist.sh --no-build
    build=$build_root/win64
    target=win64
    shots=$build_root/demo
    prefix=$build_root/wineprefix-demo
fi

driver=$build/demo_driver.exe
if [[ $mode != interactive && ! -f $driver ]]; then
    echo "demo: $driver is missing" >&2
    exit 1
fi

source scripts/wine-session.sh
wine_session_start "$prefix"
kit=$WINEPREFIX/drive_c/ZirkKit
rm -rf "$kit"
cp -R "$build_root/$([[ $target == win32 ]] && echo dist || echo dist64)" "$kit"

if [[ $mode == interactive ]]; then
    # A person's desktop has a window manager: let it frame the windows.
    wine reg delete 'HKCU\Software\Wine\X11 Driver' /v Managed /f </dev/null >/dev/null 2>&1 || true
    echo "demo: the kit is $kit (C:\\ZirkKit in the prefix $prefix)"
    wine 'C:\ZirkKit\setup.exe' </dev/null >/dev/null 2>&1 || true
    # The installer hands over to the setup program: wait until neither
    # runs. (The session's server and desktop stay up until it ends, so
    # waiting for the server would never end.)
    while wine_program_running 'setup\.exe'; do
        sleep 2
    done
    exit 0
fi

rm -rf "$shots"
mkdir -p "$shots"
summary=$shots/summary.txt
status=0
ZIRK_DEMO_KIT='C:\ZirkKit' ZIRK_SHOTS=$(windows_path "$shots") \
    ZIRK_DEMO_SUMMARY=$(windows_path "$summary") \
    ZIRK_DEMO_QUICK=$([[ $mode == quick ]] && echo 1 || echo 0) \
    wine "$driver" </dev/null || status=$?

echo
echo "== Summary"
if [[ -f $summary ]]; then
    cat "$summary"
fi
echo
echo "Pictures:"
find "$shots" -name '*.png' | sort | sed 's/^/  /'
if ((status)); then
    echo "demo: FAILED (the prefix stays for a look: $prefix)" >&2
    exit $status
fi
if [[ $mode == quick ]]; then
    wine_session_end
    rm -rf "$prefix"
else
    echo "The Wine prefix with the installed product: $prefix"
fi
echo "demo: done"
