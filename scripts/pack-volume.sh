#!/usr/bin/env bash
# Packs a folder into an installer data volume: a ZIP archive made by Info-ZIP
# zip, every file encrypted with the traditional ZIP encryption under the
# archive password, names relative to the folder, no folder entries (so the
# last entry is a file), files in sorted order.
#
# Usage: scripts/pack-volume.sh [-b BUILD_DIR] FOLDER VOLUME
#   FOLDER     the files to install, laid out as below the destination
#              (SYSTEM/ for the system folder)
#   VOLUME     the archive to write, e.g. dist/ZIRKInst.dat; an existing file
#              is replaced
#   -b DIR     a configured build folder whose CMakeCache.txt holds
#              ZIRK_ARCHIVE_PASSWORD (default: $BUILD_ROOT/win32, then
#              build/win32 beside this script)
# The password comes from the environment variable ZIRK_ARCHIVE_PASSWORD when
# it is set, else from the build folder's cache. It is never printed.
set -euo pipefail
set +x

usage() {
    sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2
    exit 2
}

build_dir=
while getopts "b:h" option; do
    case $option in
        b) build_dir=$OPTARG ;;
        *) usage ;;
    esac
done
shift $((OPTIND - 1))
(($# == 2)) || usage
folder=$1
volume=$2

if [[ ! -d $folder ]]; then
    echo "pack-volume: $folder is not a folder" >&2
    exit 1
fi
if ! command -v zip >/dev/null; then
    echo "pack-volume: Info-ZIP zip is missing (apt-get install zip)" >&2
    exit 1
fi

password=${ZIRK_ARCHIVE_PASSWORD:-}
if [[ -z $password ]]; then
    root=$(cd "$(dirname "$0")/.." && pwd)
    if [[ -z $build_dir ]]; then
        build_dir=${BUILD_ROOT:-$root/build}/win32
    fi
    cache=$build_dir/CMakeCache.txt
    if [[ ! -f $cache ]]; then
        echo "pack-volume: no ZIRK_ARCHIVE_PASSWORD and no $cache" >&2
        exit 1
    fi
    password=$(sed -n 's/^ZIRK_ARCHIVE_PASSWORD:[A-Z]*=//p' "$cache")
fi
if [[ -z $password ]]; then
    echo "pack-volume: the archive password is empty" >&2
    exit 1
fi

volume_dir=$(cd "$(dirname "$volume")" && pwd)
volume=$volume_dir/$(basename "$volume")
files=$(cd "$folder" && find . -type f -printf '%P\n' | LC_ALL=C sort)
if [[ -z $files ]]; then
    echo "pack-volume: $folder holds no file" >&2
    exit 1
fi

rm -f "$volume"
# -D: no folder entries; -X: no Unix extras; names come from stdin.
(cd "$folder" && printf '%s\n' "$files" | zip -q -D -X -P "$password" "$volume" -@)
echo "pack-volume: $volume ($(printf '%s\n' "$files" | wc -l) files)"
