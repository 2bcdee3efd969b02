# Sourced by the benchmark scripts: sets ZIRKUNZIP to our reader, the
# Release build without sanitizers in BENCH_BUILD (default build/bench),
# made there first if needed, unless ZIRKUNZIP already names one.
bench_reader() {
    local root=$1
    local build=${BENCH_BUILD:-$root/build/bench}
    if [[ -z ${ZIRKUNZIP:-} ]]; then
        if [[ ! -f $build/build.ninja ]]; then
            cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
                -DZIRK_SANITIZE=OFF >/dev/null
        fi
        cmake --build "$build" --target zirkunzip >/dev/null
        ZIRKUNZIP=$build/zirkunzip
    fi
    ZIRKUNZIP=$(realpath "$ZIRKUNZIP")
}
