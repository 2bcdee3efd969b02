#!/usr/bin/env bash
# Builds the product for both Windows targets and the portable core natively:
#   $BUILD_ROOT/win32/ZIRKInst.exe  the shipped 32-bit executable
#   $BUILD_ROOT/win64/ZIRKInst.exe  the same program for x86_64 (runs here)
#   $BUILD_ROOT/native/             the core, its tests and tools for Linux
#   $BUILD_ROOT/native-tsan/        the two-thread reader's tests, ThreadSanitizer
#
# Usage: scripts/build.sh [--kit | --demo | --only CONFIG...] [CMake arguments...]
#   --kit          only what the kits ship: ZIRKInst.exe and the ZirkQRX.exe
#                  stand-in for both Windows targets; no test, no fuzzer, no
#                  native build
#   --demo         what scripts/demo.sh runs: the same and the demo's driver
#                  (win64)
#   --only CONFIG  only these configurations, all of their targets (win32,
#                  win64, native, native-tsan; repeat the option for more)
# Extra CMake arguments (e.g. -DZIRK_ARCHIVE_PASSWORD=...) go to every
# configuration built. BUILD_JOBS (default: the number of cores) is shared
# among the configurations that build side by side.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build_root=${BUILD_ROOT:-$root/build}

usage() {
    sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2
    exit 2
}

subset=
configs=()
while (($#)); do
    case $1 in
        --kit | --demo) subset=${1#--} ;;
        --only) (($# >= 2)) || usage; configs+=("$2"); shift ;;
        -h | --help) usage ;;
        *) break ;;
    esac
    shift
done
if [[ -n $subset ]]; then
    ((${#configs[@]} == 0)) || usage
    configs=(win32 win64)
fi
((${#configs[@]})) || configs=(win32 win64 native native-tsan)
for config in "${configs[@]}"; do
    [[ $config =~ ^(win32|win64|native|native-tsan)$ ]] || usage
done

mkdir -p "$build_root"
build_root=$(cd "$build_root" && pwd)

configure() {  # folder, extra arguments...
    local dir=$1; shift
    if [[ ! -f $build_root/$dir/build.ninja ]]; then
        cmake -S "$root" -B "$build_root/$dir" -G Ninja "$@" >/dev/null
    elif (($#)); then
        cmake "$build_root/$dir" "$@" >/dev/null
    fi
}

configure_one() {  # config, extra arguments...
    local config=$1; shift
    case $config in
        # The 32-bit tests run in an emulated guest, where every start of a
        # program costs seconds: one ctest test per program, each case in
        # GoogleTest's report.
        win32) configure win32 -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-i686.cmake" \
                   -DCMAKE_BUILD_TYPE=Release -DZIRK_TEST_CASES=OFF "$@" ;;
        win64) configure win64 -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-x86_64.cmake" \
                   -DCMAKE_BUILD_TYPE=Release "$@" ;;
        native) configure native -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" ;;
        # ThreadSanitizer excludes ASan; clang, as for the fuzzers.
        native-tsan) configure native-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo \
                         -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
                         -DZIRK_SANITIZE=OFF -DZIRK_TSAN=ON "$@" ;;
    esac
}

for config in "${configs[@]}"; do
    configure_one "$config" "$@"
done

# The targets of one configuration: everything, or the subset asked for.
targets_of() {  # config
    [[ -n $subset ]] || return 0
    echo ZIRKInst ZirkQRX
    [[ $subset == demo && $1 == win64 ]] && echo demo_driver
    return 0
}

# The configurations build side by side, sharing the cores: ninja has no
# jobserver, so each gets its share, at least one. A configuration's link
# steps leave its share idle for a while, hence one more compiler each while
# another one still builds.
jobs=${BUILD_JOBS:-$(nproc)}
share=$(( (jobs + ${#configs[@]} - 1) / ${#configs[@]} ))
((${#configs[@]} == 1)) || share=$((share + 1))
pids=()
for config in "${configs[@]}"; do
    # shellcheck disable=SC2046
    cmake --build "$build_root/$config" -- -j"$share" $(targets_of "$config") \
        > >(sed -u "s|^|[$config] |") 2>&1 &
    pids+=($!)
done
status=0
for i in "${!pids[@]}"; do
    if ! wait "${pids[$i]}"; then
        echo "build: ${configs[$i]} failed" >&2
        status=1
    fi
done
((status == 0)) || exit 1

for config in "${configs[@]}"; do
    case $config in
        win32)
            exe32=$build_root/win32/ZIRKInst.exe
            if ! file "$exe32" | grep -q 'PE32 executable (GUI) Intel 80386'; then
                echo "build: $exe32 is not a 32-bit GUI executable: $(file -b "$exe32")" >&2
                exit 1
            fi
            ;;
    esac
    # What ships may import only DLLs that every supported Windows has.
    if [[ $config == win32 || $config == win64 ]]; then
        scripts/check-imports.sh "$build_root/$config"/{ZIRKInst,ZirkQRX}.exe
        echo "build: $build_root/$config/ZIRKInst.exe"
    fi
done
