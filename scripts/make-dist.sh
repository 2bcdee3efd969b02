#!/usr/bin/env bash
# Packs the sample distribution kit from distribution/ and a build:
#   $BUILD_ROOT/dist/    the 32-bit installer (the one that is shipped)
#   $BUILD_ROOT/dist64/  the same kit with the x86_64 build (runs here)
# Each kit holds NAME.exe (the installer), NAME.dat (the data volume, packed
# by scripts/pack-volume.sh under that build's archive password), NAME.ini
# (the installer's settings), readme.txt and license.txt.
#
# Usage: scripts/make-dist.sh [-n NAME] [--no-build] [-o DIR]
#                             [--sign-cert FILE --sign-key FILE [--timestamp URL]]
#                             [win32|win64]...
#   win32, win64  which kits to make (default: both)
#   -n NAME       the installer's file name without ".exe" (default: setup);
#                 the data volume and the settings file follow it
#   --no-build    use the executables as they are (default: bring ZIRKInst
#                 and the ZirkQRX stand-in up to date first)
#   -o DIR        write the kits (DIR/dist, DIR/dist64) and the staging area
#                 (DIR/dist-stage) into DIR instead of BUILD_ROOT
#   --sign-cert FILE, --sign-key FILE
#                 sign the executables with Authenticode (SHA-256, by
#                 osslsigncode) with this PEM certificate and its PEM key
#                 before they are packed, so that every copy of them is
#                 signed: NAME.exe, SYSTEM/remzap.exe and ZirkQRX.exe in the
#                 volume. A key under a pass phrase is asked for at the
#                 terminal, once for each executable. Without them the kit is
#                 unsigned.
#   --timestamp URL  have the signatures countersigned by this RFC 3161
#                 time-stamping server, so they stay valid after the
#                 certificate expires
# BUILD_ROOT (default build/) holds the configured build folders win32 and
# win64 made by scripts/build.sh.
#
# What the data volume holds, laid out as below the destination folder:
#   ZirkQRX.exe        stand-in for the environment (distribution/standin)
#   SYSTEM/remzap.exe  the uninstaller: the product executable itself, which
#                      under that name removes an installation (for the
#                      system folder)
#   loadzirk.dat       the marker file the setup looks for
#   SAMPLES/           sample programs (distribution/product/SAMPLES)
#   readme.txt, license.txt, XL4.pdf
# Texts are kept in UTF-8 in the repository and shipped in Windows-1251 with
# CR LF line ends, as the installer's viewer and the environment read them.
set -euo pipefail
caller=$(pwd)
cd "$(dirname "$0")/.."
root=$(pwd)
build_root=${BUILD_ROOT:-$root/build}

usage() {
    sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2
    exit 2
}

# Paths on the command line are the caller's, not this folder's.
from_caller() {  # path
    [[ -z $1 || $1 == /* ]] && printf '%s' "$1" || printf '%s' "$caller/$1"
}

name=setup
build=1
out_root=
sign_cert=
sign_key=
timestamp=
targets=()
while (($#)); do
    case $1 in
        -n) (($# >= 2)) || usage; name=$2; shift ;;
        --no-build) build=0 ;;
        -o) (($# >= 2)) || usage; out_root=$(from_caller "$2"); shift ;;
        --sign-cert) (($# >= 2)) || usage; sign_cert=$(from_caller "$2"); shift ;;
        --sign-key) (($# >= 2)) || usage; sign_key=$(from_caller "$2"); shift ;;
        --timestamp) (($# >= 2)) || usage; timestamp=$2; shift ;;
        win32 | win64) targets+=("$1") ;;
        *) usage ;;
    esac
    shift
done
((${#targets[@]})) || targets=(win32 win64)
if [[ ! $name =~ ^[A-Za-z0-9_.-]+$ ]]; then
    echo "make-dist: the installer's name may hold only Latin letters, digits, '_', '.', '-'" >&2
    exit 2
fi
tools=(iconv zip convert)
if [[ -n $sign_cert || -n $sign_key ]]; then
    if [[ -z $sign_cert || -z $sign_key ]]; then
        echo "make-dist: signing needs both --sign-cert and --sign-key" >&2
        exit 2
    fi
    for file in "$sign_cert" "$sign_key"; do
        if [[ ! -f $file || ! -r $file ]]; then
            echo "make-dist: $file does not exist or cannot be read" >&2
            exit 2
        fi
    done
    tools+=(osslsigncode openssl)
elif [[ -n $timestamp ]]; then
    echo "make-dist: --timestamp needs --sign-cert and --sign-key" >&2
    exit 2
fi
for tool in "${tools[@]}"; do
    if ! command -v "$tool" >/dev/null; then
        echo "make-dist: $tool is missing (scripts/install-deps.sh installs it)" >&2
        exit 1
    fi
done
if [[ -n $sign_cert ]]; then
    if ! signer=$(openssl x509 -in "$sign_cert" -noout -subject 2>/dev/null); then
        echo "make-dist: $sign_cert is not a PEM certificate" >&2
        exit 2
    fi
    echo "make-dist: signing with the certificate of ${signer#subject=}"
else
    echo "make-dist: no --sign-cert: the kit is unsigned, and Windows will warn of an unknown publisher"
fi
mkdir -p "$build_root"
build_root=$(cd "$build_root" && pwd)
out_root=${out_root:-$build_root}
mkdir -p "$out_root"
out_root=$(cd "$out_root" && pwd)
stage_root=$out_root/dist-stage

# UTF-8 text to Windows-1251 with CR LF line ends.
to_windows_text() {  # source, target
    iconv -f UTF-8 -t CP1251 "$1" | sed 's/\r$//; s/$/\r/' >"$2"
}

# A signed copy of an executable, or a plain one without a certificate. The
# build's own file stays as the linker wrote it: it still matches what the
# build recorded, and a second run never signs a signed file.
sign_copy() {  # source, target
    if [[ -z $sign_cert ]]; then
        cp "$1" "$2"
        return
    fi
    local command=(osslsigncode sign -certs "$sign_cert" -key "$sign_key" -h sha256)
    [[ -z $timestamp ]] || command+=(-ts "$timestamp")
    local errors
    if ! errors=$("${command[@]}" -in "$1" -out "$2" 2>&1 >/dev/null); then
        rm -f "$2"
        echo "make-dist: signing $1 failed:" >&2
        printf '%s\n' "$errors" | sed 's/^/  /' >&2
        exit 1
    fi
}

# The manual's pictures take a second to draw: made once, again only when
# its pages change.
pdf=$stage_root/XL4.pdf
mkdir -p "$stage_root"
if [[ ! -f $pdf || -n $(find distribution/xl4 -newer "$pdf" -print -quit) ]]; then
    distribution/xl4/make-pdf.sh "$pdf" distribution/xl4/page*.txt
fi

for target in "${targets[@]}"; do
    build_dir=$build_root/$target
    if [[ ! -f $build_dir/CMakeCache.txt ]]; then
        echo "make-dist: $build_dir is not configured; run scripts/build.sh first" >&2
        exit 1
    fi
    if ((build)); then
        cmake --build "$build_dir" --target ZIRKInst ZirkQRX -- -j"${BUILD_JOBS:-$(nproc)}" \
            >/dev/null
    fi
    for exe in ZIRKInst.exe ZirkQRX.exe; do
        if [[ ! -f $build_dir/$exe ]]; then
            echo "make-dist: $build_dir/$exe is missing" >&2
            exit 1
        fi
    done

    stage=$stage_root/$target
    rm -rf "$stage"
    mkdir -p "$stage/SYSTEM"
    cp -R distribution/product/. "$stage/"
    while IFS= read -r -d '' source; do
        to_windows_text "$source" "$source.tmp"
        mv "$source.tmp" "$source"
    done < <(find "$stage/SAMPLES" -type f -name '*.pas' -print0)
    to_windows_text distribution/text/readme.txt "$stage/readme.txt"
    to_windows_text distribution/text/license.txt "$stage/license.txt"
    cp "$pdf" "$stage/XL4.pdf"
    sign_copy "$build_dir/ZirkQRX.exe" "$stage/ZirkQRX.exe"
    # The installer and the uninstaller in the volume are one file, signed
    # once.
    sign_copy "$build_dir/ZIRKInst.exe" "$stage/SYSTEM/remzap.exe"

    if [[ $target == win32 ]]; then
        kit=$out_root/dist
    else
        kit=$out_root/dist64
    fi
    rm -rf "$kit"
    mkdir -p "$kit"
    scripts/pack-volume.sh -b "$build_dir" "$stage" "$kit/$name.dat" >/dev/null
    cp "$stage/SYSTEM/remzap.exe" "$kit/$name.exe"
    to_windows_text distribution/setup.ini "$kit/$name.ini"
    cp "$stage/readme.txt" "$stage/license.txt" "$kit/"
    echo "make-dist: $kit ($(cd "$kit" && echo *))"
done
