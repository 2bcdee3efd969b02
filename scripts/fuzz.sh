#!/usr/bin/env bash
# Fuzzes the readers of outside data (archive, results file, document flow,
# settings values, installation journal) with libFuzzer, ASan and UBSan.
#   scripts/fuzz.sh [fuzzer...]   builds the fuzzers with clang in
#       $BUILD_ROOT/fuzz and runs each for FUZZ_SECONDS (default 300);
#       the grown corpora stay in $BUILD_ROOT/fuzz-corpus.
#   scripts/fuzz.sh --run BINDIR FUZZER RUNDIR   one run (the test suite's
#       brief run): FUZZ_SECONDS (default 20), scratch corpus in RUNDIR.
# Exits non-zero on any crash, hang, leak or sanitizer report; the input that
# caused it is kept beside the corpus as crash-*, timeout-*, leak-* or oom-*.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

# Seed corpora: archives written by Info-ZIP and 7-Zip (fixtures, the
# installer's test volumes, and seeds packed under the fuzzer's own password
# when the fuzzers are built), real results files, the shipped documents and
# settings file, hand-made settings values, and journals of runs cut short.
seeds_of() {  # fuzzer bindir
    case $1 in
    zip_fuzzer) echo "$root/tests/fixtures/zip $root/tests/fixtures/installer $2/zip-seeds" ;;
    results_fuzzer) echo "$root/tests/fixtures/results" ;;
    document_flow_fuzzer) echo "$root/distribution/text $root/distribution/xl4" ;;
    install_params_fuzzer) echo "$root/fuzz/seeds/install_params $root/distribution/setup.ini" ;;
    journal_fuzzer) echo "$root/fuzz/seeds/journal" ;;
    *) echo "fuzz: unknown fuzzer $1" >&2; return 1 ;;
    esac
}

run_one() {  # bindir fuzzer rundir seconds
    local bindir=$1 fuzzer=$2 rundir=$3 seconds=$4
    local corpus=$rundir/$fuzzer seeds=() dir
    mkdir -p "$corpus" "$rundir/seeds-$fuzzer"
    # libFuzzer reads seed folders only: single seed files go through a copy.
    for dir in $(seeds_of "$fuzzer" "$bindir"); do
        if [[ -d $dir ]]; then
            find "$dir" -maxdepth 1 -type f ! -name '*.sh' ! -name '*.md' \
                -exec cp -t "$rundir/seeds-$fuzzer" {} +
        elif [[ -f $dir ]]; then
            cp "$dir" "$rundir/seeds-$fuzzer/"
        fi
    done
    local log=$rundir/$fuzzer.log status=0
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        "$bindir/$fuzzer" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 \
        -max_len=65536 -print_final_stats=1 -artifact_prefix="$rundir/$fuzzer-" \
        "$corpus" "$rundir/seeds-$fuzzer" >"$log" 2>&1 || status=$?
    local runs
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)
    if ((status)) || grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:' "$log"; then
        tail -n 60 "$log" >&2
        echo "fuzz: $fuzzer FAILED after ${runs:-?} runs (log $log)" >&2
        return 1
    fi
    echo "fuzz: $fuzzer ${seconds}s ${runs:-?} runs, corpus $(find "$corpus" -type f | wc -l) files"
}

if [[ ${1:-} == --run ]]; then
    run_one "$2" "$3" "$4" "${FUZZ_SECONDS:-20}"
    exit
fi

build_root=${BUILD_ROOT:-$root/build}
mkdir -p "$build_root"
build_root=$(cd "$build_root" && pwd)
if [[ ! -f $build_root/fuzz/CMakeCache.txt ]]; then
    CXX=clang++ CC=clang cmake -S "$root/fuzz" -B "$build_root/fuzz" \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build_root/fuzz" -- -j"${BUILD_JOBS:-$(nproc)}" >/dev/null
fuzzers=("$@")
((${#fuzzers[@]})) || fuzzers=(zip_fuzzer results_fuzzer document_flow_fuzzer install_params_fuzzer journal_fuzzer)
status=0
for fuzzer in "${fuzzers[@]}"; do
    run_one "$build_root/fuzz" "$fuzzer" "$build_root/fuzz-corpus" "${FUZZ_SECONDS:-300}" || status=1
done
exit $status
