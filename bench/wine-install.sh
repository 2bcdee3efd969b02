#!/usr/bin/env bash
# Times a complete unattended installation under Wine (extract, place, log,
# shortcuts) of set C's tree packed as a distribution volume, and compares
# it with our native extraction of the same volume and with a bare
# create-and-move loop of the same files under the same Wine (the floor for
# placement). After every timed installation the installed tree is compared
# with the packed files byte for byte (bench/compare_tree.py): a missing,
# extra or different file stops the script, so a run that skipped work
# cannot pass for a fast one. With -p it also records where one
# installation's time goes: the system calls of the installer and of
# wineserver (strace -c), the Win32 file calls (Wine's relay trace) and the
# requests to Wine's server (its +server trace), counted per function or
# request and per installed file in profile.md.
#
# Usage: bench/wine-install.sh [-r RUNS] [-p]
# Environment: BUILD_ROOT holds win64 configured and built by
# scripts/build.sh (ZIRKInst, ZirkQRX); BENCH_DIR holds data/C made by
# bench/run.sh (default /tmp/zirk-bench); the native reader is built as
# bench/run.sh builds it (Release, no sanitizers, in BENCH_BUILD, default
# build/bench) unless ZIRKUNZIP names one. The password is never printed.
set -euo pipefail
set +x

root=$(cd "$(dirname "$0")/.." && pwd)
build_root=$(cd "${BUILD_ROOT:-$root/build}" && pwd)
work=${BENCH_DIR:-/tmp/zirk-bench}
runs=3
profile=0
while getopts "r:ph" option; do
    case $option in
        r) runs=$OPTARG ;;
        p) profile=1 ;;
        *) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2; exit 2 ;;
    esac
done
if [[ ! -f $work/data/C.done ]]; then
    python3 "$root/bench/gen_data.py" "$work/data" C
    touch "$work/data/C.done"
fi

wine_dir=$work/wine
kit=$wine_dir/kit
stage=$wine_dir/stage
rm -rf "$kit" "$stage"
mkdir -p "$wine_dir"

# The sample kit, its volume replaced by the product's files plus set C.
BUILD_ROOT=$build_root "$root/scripts/make-dist.sh" --no-build win64 >/dev/null
cp -R "$build_root/dist64" "$kit"
cp -R "$build_root/dist-stage/win64" "$stage"
cp -R "$work/data/C/." "$stage/"
"$root/scripts/pack-volume.sh" -b "$build_root/win64" "$stage" "$kit/setup.dat" >/dev/null
# Unattended: starts by itself, no final message, no setup program after.
{
    printf '[Main]\r\nInstallDir=C:\\ZirkBench\r\nAutoRun=1\r\nFinalMessage=0\r\n'
    printf '[Links]\r\nStartMenu=1\r\nDesktop=1\r\n[Setup]\r\nRun=0\r\n'
} > "$kit/setup.ini"
files=$(find "$stage" -type f | wc -l)
bytes=$(du -sb --apparent-size "$stage" | cut -f1)

# Our reader natively on the same volume: the Release build bench/run.sh
# times, not the sanitizer build of the tests.
# shellcheck source=reader.sh
source "$root/bench/reader.sh"
bench_reader "$root"
ours=$ZIRKUNZIP
password=$(sed -n 's/^ZIRK_ARCHIVE_PASSWORD:[A-Z]*=//p' "$build_root/win64/CMakeCache.txt")
export ZIRK_BENCH_PASSWORD=$password
native=$(hyperfine --style none --runs 5 --warmup 1 --export-json "$wine_dir/native.json" \
    --prepare "rm -rf '$wine_dir/native-out'" \
    "'$ours' -q -p \"\$ZIRK_BENCH_PASSWORD\" '$kit/setup.dat' '$wine_dir/native-out'" \
    >/dev/null && python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["results"][0]["median"])' \
    "$wine_dir/native.json")
rm -rf "$wine_dir/native-out"

# The floor program, built with the same compiler as the installer.
x86_64-w64-mingw32-g++-posix -std=c++20 -O2 -static -municode -mwindows \
    "$root/bench/wine_floor.cpp" -o "$wine_dir/wine_floor.exe"
(cd "$stage" && find . -type f -printf '%s %P\n' | tr '/' '\\') > "$wine_dir/files.txt"
: > "$wine_dir/empty.txt"

# shellcheck source=../scripts/wine-session.sh
source "$root/scripts/wine-session.sh"
wine_session_start "$wine_dir/prefix"
drive=$WINEPREFIX/drive_c
w() { wine "$@" </dev/null 2>/dev/null; }

# Every installation is a fresh one: nothing of the previous run is left,
# the uninstaller the volume puts into the system folder included.
clean() {
    rm -rf "$drive/ZirkBench" "$drive/ZIRKWork" "$drive/floor-stage" "$drive/floor-dest" "$drive/s"
    rm -f "$drive/windows/system32/remzap.exe"
    find "$drive/users" -iname '*zirk*' -prune -exec rm -rf {} + 2>/dev/null || true
}

# The installed tree against the packed files. The installer adds exactly
# these: the uninstall log, the list of the folders it made outside the
# destination (the work root), its own copy as the setup program, and the
# uninstaller's shortcut in UNINST (the volume puts remzap.exe into the
# system folder before the shortcuts are made).
additions=(UNINST/zirk.log UNINST/zirk.folders UNINST/ZIRKUninstall.lnk ZIRKSetup.exe)
check_installed() {  # what
    local addition expect=()
    for addition in "${additions[@]}"; do
        expect+=(--extra "$addition")
    done
    if ! python3 "$root/bench/compare_tree.py" "$stage" "$drive/ZirkBench" \
        --system SYSTEM "$drive/windows/system32" "${expect[@]}" \
        >"$wine_dir/compare.txt" 2>&1; then
        cat "$wine_dir/compare.txt" >&2
        echo "bench: $1 did not install every packed file intact; its time is not counted" >&2
        exit 1
    fi
}

seconds() { python3 -c 'import sys; print("%.3f" % (float(sys.argv[2]) - float(sys.argv[1])))' "$@"; }

# Wine's own start-up, for reference: a program that does nothing.
start=$(date +%s.%N); w "$wine_dir/wine_floor.exe" "$wine_dir/empty.txt" 'C:\s' 'C:\d' >/dev/null
startup=$(seconds "$start" "$(date +%s.%N)")

install_times=()
for ((i = 0; i < runs; i++)); do
    clean
    start=$(date +%s.%N)
    w "$kit/setup.exe" >/dev/null
    install_times+=("$(seconds "$start" "$(date +%s.%N)")")
    echo "bench: installation $((i + 1)): ${install_times[-1]} s" >&2
    check_installed "installation $((i + 1))"
    placed=$(find "$drive/ZirkBench" -type f | wc -l)
done
# The flushes of one more installation, untimed: every fsync and fdatasync
# of the installer's processes and of Wine's server (either may carry out
# a FlushFileBuffers), counted by strace.
count_flushes() {  # trace file
    awk '$NF == "fsync" || $NF == "fdatasync" {n += $4} END {print n + 0}' "$1"
}
clean
server=$(pgrep -n -x 'wineserver(64)?' || true)
if [[ -n $server ]]; then
    strace -c -f -e trace=fsync,fdatasync -p "$server" -o "$wine_dir/flushes-wineserver.txt" \
        2>/dev/null &
    flush_tracer=$!
    sleep 1
fi
strace -c -f -e trace=fsync,fdatasync -o "$wine_dir/flushes-installer.txt" \
    wine "$kit/setup.exe" </dev/null >/dev/null 2>&1
if [[ -n ${flush_tracer:-} ]]; then
    kill -INT "$flush_tracer"
    wait "$flush_tracer" 2>/dev/null || true
fi
check_installed "the installation under strace"
flushes=$(($(count_flushes "$wine_dir/flushes-installer.txt") +
    $(count_flushes "$wine_dir/flushes-wineserver.txt" 2>/dev/null || echo 0)))

if ((profile)); then
    clean
    server=$(pgrep -n -x 'wineserver(64)?' || true)
    if [[ -n $server ]]; then
        strace -c -f -p "$server" -o "$wine_dir/strace-wineserver.txt" 2>/dev/null &
        tracer=$!
        sleep 1
    fi
    strace -c -f -o "$wine_dir/strace-installer.txt" wine "$kit/setup.exe" </dev/null >/dev/null 2>&1
    if [[ -n ${tracer:-} ]]; then
        kill -INT "$tracer"
        wait "$tracer" 2>/dev/null || true
    fi
    check_installed "the installation under strace"
    # Win32 calls of one installation and of one floor run (Wine's relay
    # trace), and the requests to Wine's server meanwhile (a server started
    # for each run with -d1 writes every request to its stderr; Wine's own
    # helper processes are counted too, in both).
    profile_one() {  # name, program and its arguments
        local name=$1
        shift
        clean
        WINEDEBUG=+relay wine "$@" </dev/null 2>"$wine_dir/relay-$name.txt" >/dev/null || true
        [[ $name == floor ]] || check_installed "the installation under +relay"
        clean
        wineserver -k </dev/null >/dev/null 2>&1 || true
        wineserver -w </dev/null >/dev/null 2>&1 || true
        wineserver -f -d1 -p </dev/null >/dev/null 2>"$wine_dir/server-$name.txt" &
        local own_server=$!
        sleep 0.5
        wine "$@" </dev/null >/dev/null 2>&1 || true
        [[ $name == floor ]] || check_installed "the installation under +server"
        wineserver -k </dev/null >/dev/null 2>&1 || true
        wait "$own_server" 2>/dev/null || true
        wineserver -p </dev/null >/dev/null 2>&1 || true
        wine cmd /c exit </dev/null >/dev/null 2>&1 || true
    }
    profile_one installer "$kit/setup.exe"
    profile_one floor "$wine_dir/wine_floor.exe" 'Z:'"$(echo "$wine_dir/files.txt" | tr / '\\')" \
        'C:\floor-stage' 'C:\floor-dest'
    python3 "$root/bench/wine_profile.py" "$wine_dir" "$files" > "$wine_dir/profile.md"
    rm -f "$wine_dir"/relay-*.txt "$wine_dir"/server-*.txt
    echo "profile: $wine_dir/profile.md (per file), strace-installer.txt, strace-wineserver.txt" >&2
fi

floor_lines=()
for ((i = 0; i < runs; i++)); do
    clean
    floor_lines+=("$(w "$wine_dir/wine_floor.exe" 'Z:'"$(echo "$wine_dir/files.txt" | tr / '\\')" \
        'C:\floor-stage' 'C:\floor-dest')")
done
clean

median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
install=$(median "${install_times[@]}")
# Now and then Wine makes a starting program wait ten seconds for one reply
# of its server (seen with strace, also before any file is touched): the
# fastest run is shown beside the median.
fastest=$(printf '%s\n' "${install_times[@]}" | sort -n | head -1)
create=$(median "$(printf '%s\n' "${floor_lines[@]}" | awk '{print $4}')")
move=$(median "$(printf '%s\n' "${floor_lines[@]}" | awk '{print $6}')")

{
    echo "Installation under Wine of set C as a volume ($files files, $((bytes / 1000000)) MB;" \
        "$placed files in the install folder after the run), $runs runs, each one's installed" \
        "tree compared with the packed files: intact; load average $(cut -d' ' -f1-3 /proc/loadavg)"
    echo
    echo "| what | seconds | ms per file |"
    echo "|---|---:|---:|"
    for row in "whole installation (wine start to exit), median:$install" \
        "whole installation, fastest run:$fastest" \
        "Wine start-up alone (a program doing nothing):$startup" \
        "floor: create and write every file under Wine:$create" \
        "floor: move every file under Wine:$move" \
        "our native extraction of the same volume (Release zirkunzip, two threads, writing):$native"; do
        python3 -c 'import sys; n, s = sys.argv[1].rsplit(":", 1); print("| %s | %.3f | %.3f |" % (n, float(s), float(s) * 1000 / int(sys.argv[2])))' \
            "$row" "$files"
    done
    echo
    python3 -c 'import sys; f, n = int(sys.argv[1]), int(sys.argv[2]); print("flushes to the disk in one installation: %d, one per %.0f placed files (%.4f per file)" % (f, n / max(f, 1), f / n))' \
        "$flushes" "$files"
    for run in "median run:$install" "fastest run:$fastest"; do
        python3 -c 'import sys; r, i = sys.argv[1].rsplit(":", 1); i, st, c, m, n = float(i), *map(float, sys.argv[2:]); print("%s: installation / native extraction %.1f; installation without start-up / floor (create + move) %.2f" % (r, i / n, (i - st) / (c + m)))' \
            "$run" "$startup" "$create" "$move" "$native"
    done
} | tee "$wine_dir/report.md"

