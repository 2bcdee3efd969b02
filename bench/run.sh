#!/usr/bin/env bash
# Times extraction of three generated data sets, side by side in one run, by
# our reader (tools/zirkunzip: the installer's reader writing files with the
# stored times and attributes), Info-ZIP unzip, 7-Zip and bsdtar, each into a
# fresh folder; and the limits: inflate+crc alone and decrypt+inflate+crc
# alone on one thread (nothing written), and writing the same tree from
# memory. Prints a table per set: median seconds, MB/s of output, files/s,
# peak RSS, each tool's time as a ratio to ours, and CPU seconds (user +
# system, mean), then every target listed in bench/README.md set against
# the results, for our reader on two threads and on one. On a busy machine run it as root under "nice -n -20" so
# that the tools get the cores; the table records the load either way.
#
# Usage: bench/run.sh [-r RUNS] [-s "A B C"] [-L] [-k]
#   -r RUNS   timed runs per command (default 5, after one warm-up run)
#   -s SETS   which data sets (default "A B C")
#   -L        also check peak memory on 1 GB of data (set L) packed and
#             deflated as a volume, extracted with writing by our reader on
#             two threads and on one, each output compared with the data
#             (writes ~2.5 GB)
#   -k        keep the extracted folder of the last run
# Environment: BENCH_DIR work folder (default /tmp/zirk-bench: data, archives,
# results); BENCH_BUILD build folder for zirkunzip (default build/bench);
# ZIRKUNZIP an existing zirkunzip to use instead of building one;
# ZIRK_ARCHIVE_PASSWORD the password to pack with, else the build's
# CMakeCache.txt value. The password is never printed.
set -euo pipefail
set +x

root=$(cd "$(dirname "$0")/.." && pwd)
work=${BENCH_DIR:-/tmp/zirk-bench}
build=${BENCH_BUILD:-$root/build/bench}
runs=5
sets="A B C"
large=0
keep=0
while getopts "r:s:Lkh" option; do
    case $option in
        r) runs=$OPTARG ;;
        s) sets=$OPTARG ;;
        L) large=1 ;;
        k) keep=1 ;;
        *) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2; exit 2 ;;
    esac
done

for tool in hyperfine zip unzip 7z bsdtar python3 /usr/bin/time; do
    if ! command -v "$tool" >/dev/null; then
        echo "bench: $tool is missing (scripts/install-deps.sh installs it)" >&2
        exit 1
    fi
done

# Our reader, built without sanitizers.
# shellcheck source=reader.sh
source "$root/bench/reader.sh"
bench_reader "$root"
ours=$ZIRKUNZIP

password=${ZIRK_ARCHIVE_PASSWORD:-}
if [[ -z $password ]]; then
    cache=$build/CMakeCache.txt
    [[ -f $cache ]] || cache=$(dirname "$ours")/CMakeCache.txt
    password=$(sed -n 's/^ZIRK_ARCHIVE_PASSWORD:[A-Z]*=//p' "$cache" 2>/dev/null || true)
fi
if [[ -z $password ]]; then
    echo "bench: no ZIRK_ARCHIVE_PASSWORD in the environment or the build's cache" >&2
    exit 1
fi
# Commands read it from the environment, so it appears in no command line
# that hyperfine prints or exports.
export ZIRK_BENCH_PASSWORD=$password
pw='"$ZIRK_BENCH_PASSWORD"'

mkdir -p "$work/data" "$work/zip" "$work/results"
out=$work/out

# How a set is packed; an archive packed otherwise (by an older version of
# this script) is packed again.
packing="zip -D -X, deflated, encrypted; plain copy beside it"

prepare_set() {  # set: data and both archives, made once
    local set=$1
    if [[ ! -f $work/data/$set.done ]]; then
        echo "bench: generating set $set" >&2
        rm -rf "${work:?}/data/$set"
        python3 "$root/bench/gen_data.py" "$work/data" "$set"
        touch "$work/data/$set.done"
        rm -f "$work/zip/$set.zip" "$work/zip/$set-plain.zip"
    fi
    if [[ ! -f $work/zip/$set.zip || $(cat "$work/zip/$set.packed" 2>/dev/null) != "$packing" ]]; then
        echo "bench: packing set $set" >&2
        rm -f "$work/zip/$set.zip" "$work/zip/$set-plain.zip"
        # As scripts/pack-volume.sh packs a volume: no folder entries, no
        # Unix extras, every file encrypted.
        (cd "$work/data/$set" && find . -type f -printf '%P\n' | LC_ALL=C sort |
            zip -q -D -X -P "$ZIRK_BENCH_PASSWORD" "$work/zip/$set.zip" -@)
        if [[ $set != L ]]; then
            (cd "$work/data/$set" && find . -type f -printf '%P\n' | LC_ALL=C sort |
                zip -q -D -X "$work/zip/$set-plain.zip" -@)
        fi
        echo "$packing" > "$work/zip/$set.packed"
    fi
}

# Every tool must give back the tree exactly, or its time means nothing.
check_set() {
    local set=$1 name cmd
    for name in ours unzip 7z bsdtar; do
        cmd=$(command_of "$name" "$set")
        rm -rf "$out" && mkdir -p "$out"
        if ! sh -c "$cmd" >/dev/null 2>"$work/results/check.err" ||
            ! diff -rq "$work/data/$set" "$out" >/dev/null; then
            echo "bench: $name does not extract set $set intact:" >&2
            head -5 "$work/results/check.err" >&2
            exit 1
        fi
    done
}

command_of() {  # name set
    local zip=$work/zip/$2.zip plain=$work/zip/$2-plain.zip
    case $1 in
        ours) echo "'$ours' -q -p $pw '$zip' '$out'" ;;
        unzip) echo "unzip -q -P $pw '$zip' -d '$out'" ;;
        7z) echo "7z x -bso0 -bsp0 -y -p$pw -o'$out' '$zip'" ;;
        bsdtar) echo "bsdtar -x --passphrase $pw -f '$zip' -C '$out'" ;;
        "ours, one thread") echo "'$ours' -1 -q -p $pw '$zip' '$out'" ;;
        "ours, no writing") echo "'$ours' -t -q -p $pw '$zip'" ;;
        "limit: inflate+crc") echo "'$ours' -1 -t -q '$plain'" ;;
        "limit: decrypt+inflate+crc") echo "'$ours' -1 -t -q -p $pw '$zip'" ;;
        "limit: write from memory") echo "'$ours' -w -q '$zip' '$out'" ;;
    esac
}

names=(ours unzip 7z bsdtar "ours, one thread" "ours, no writing" "limit: inflate+crc"
    "limit: decrypt+inflate+crc" "limit: write from memory")

{
    echo "machine: $(nproc) cores, $(sed -n 's/^model name\s*: //p' /proc/cpuinfo | head -1)," \
        "$(free -g | awk '/^Mem:/ {print $2}') GB, $(uname -sr)"
    echo "tools: $(hyperfine --version); $(unzip -v | head -1 | cut -d' ' -f1-2);" \
        "$(7z | sed -n 's/^\(p7zip Version [0-9.]*\|7-Zip [^:]*\).*/\1/p' | head -1);" \
        "$(bsdtar --version | cut -d' ' -f1-2); $(zip -v | sed -n 's/^This is \(Zip [0-9.]*\).*/\1/p')"
    echo "runs: $runs timed after 1 warm-up; nice $(nice); load average before:" \
        "$(cut -d' ' -f1-3 /proc/loadavg)"
} > "$work/results/machine.txt"

for set in $sets; do
    prepare_set "$set"
    check_set "$set"
    echo "bench: timing set $set" >&2
    args=()
    for name in "${names[@]}"; do
        args+=(-n "$name" "$(command_of "$name" "$set")")
    done
    hyperfine --style basic --runs "$runs" --warmup 1 \
        --prepare "rm -rf '$out' && mkdir -p '$out'" \
        --export-json "$work/results/$set.json" "${args[@]}" >&2
    # Peak resident memory: one more run of each under GNU time.
    : > "$work/results/$set.rss"
    for name in "${names[@]}"; do
        rm -rf "$out" && mkdir -p "$out"
        /usr/bin/time -f %M -o "$work/results/rss.tmp" sh -c "$(command_of "$name" "$set")" \
            >/dev/null
        printf '%s\t%s\n' "$name" "$(tail -1 "$work/results/rss.tmp")" >> "$work/results/$set.rss"
    done
    du -sb --apparent-size "$work/data/$set" | cut -f1 > "$work/results/$set.bytes"
    find "$work/data/$set" -type f | wc -l > "$work/results/$set.files"
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)" >> "$work/results/machine.txt"

rm -f "$work/results/L.rss"
if ((large)); then
    # About 1 GB of data in 20 files, deflated and encrypted as a volume is,
    # extracted with writing: the peak RSS of a real extraction.
    prepare_set L
    echo "bench: peak memory extracting $(du -sh --apparent-size "$work/data/L" | cut -f1)" \
        "of data from a $(du -h "$work/zip/L.zip" | cut -f1) deflated archive" >&2
    : > "$work/results/L.rss.tmp"
    printf 'large: set L, %s bytes of data in %s files, deflated and encrypted archive of %s bytes; load average before: %s\n' \
        "$(du -sb --apparent-size "$work/data/L" | cut -f1)" "$(find "$work/data/L" -type f | wc -l)" \
        "$(stat -c %s "$work/zip/L.zip")" "$(cut -d' ' -f1-3 /proc/loadavg)" \
        >> "$work/results/machine.txt"
    for name in ours "ours, one thread"; do
        rm -rf "$out" && mkdir -p "$out"
        /usr/bin/time -f '%e %M' -o "$work/results/rss.tmp" sh -c "$(command_of "$name" L)"
        if ! diff -rq "$work/data/L" "$out" >&2; then
            echo "bench: $name does not extract set L intact" >&2
            exit 1
        fi
        read -r seconds kb < "$work/results/rss.tmp"
        printf '%s\t%s\n' "$name" "$kb" >> "$work/results/L.rss.tmp"
        printf 'large, %s: extracted with writing, output compared: %s s, peak RSS %s KB\n' \
            "$name" "$seconds" "$kb" >> "$work/results/machine.txt"
    done
    mv "$work/results/L.rss.tmp" "$work/results/L.rss"
fi

((keep)) || rm -rf "$out"
python3 "$root/bench/report.py" "$work/results" $sets | tee "$work/results/report.md"
