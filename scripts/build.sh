#!/usr/bin/env bash
# Builds the product for both Windows targets and the portable core natively:
#   $BUILD_ROOT/win32/ZIRKInst.exe  the shipped 32-bit executable
#   $BUILD_ROOT/win64/ZIRKInst.exe  the same program for x86_64 (runs here)
#   $BUILD_ROOT/native/             the core, its tests and tools for Linux
#   $BUILD_ROOT/native-tsan/        the two-thread reader's tests, ThreadSanitizer
# Extra CMake arguments (e.g. -DZIRK_ARCHIVE_PASSWORD=...) go to every target.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build_root=${BUILD_ROOT:-$root/build}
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

# The 32-bit tests run in an emulated guest, where every start of a program
# costs seconds: one ctest test per program, each case in GoogleTest's report.
configure win32 -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-i686.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DZIRK_TEST_CASES=OFF "$@"
configure win64 -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release "$@"
configure native -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
# ThreadSanitizer excludes ASan; clang, as for the fuzzers.
configure native-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_COMPILER=clang++ -DZIRK_SANITIZE=OFF -DZIRK_TSAN=ON "$@"

jobs=${BUILD_JOBS:-$(nproc)}
# Both Windows targets build everything: the 32-bit tests run in an emulated
# guest (scripts/test-win32.sh).
cmake --build "$build_root/win32" -- -j"$jobs"
cmake --build "$build_root/win64" -- -j"$jobs"
cmake --build "$build_root/native" -- -j"$jobs"
cmake --build "$build_root/native-tsan" -- -j"$jobs"

exe32=$build_root/win32/ZIRKInst.exe
if ! file "$exe32" | grep -q 'PE32 executable (GUI) Intel 80386'; then
    echo "build: $exe32 is not a 32-bit GUI executable: $(file -b "$exe32")" >&2
    exit 1
fi

# What ships may import only DLLs that every supported Windows has.
scripts/check-imports.sh "$build_root"/win{32,64}/{ZIRKInst,ZirkQRX}.exe
echo "build: $exe32"
echo "build: $build_root/win64/ZIRKInst.exe"
