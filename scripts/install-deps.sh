#!/usr/bin/env bash
# Installs what building and testing need on a fresh Debian 12 machine.
# Never installs wine32: this kernel cannot run 32-bit code, and its loader
# would shadow wine64. The 32-bit build runs in an emulated guest instead
# (scripts/guest-image.sh makes it from Debian's packages).
#
# Usage: scripts/install-deps.sh          what building and testing need
#        scripts/install-deps.sh --demo   only what scripts/demo.sh needs:
#                                         the cross compilers, wine64, a
#                                         display and the kit's packing tools
set -euo pipefail

usage() {
    sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2
    exit 2
}

# The demo: build both Windows targets, pack the kits (zip, iconv, ImageMagick
# for the manual's pages), check the import tables (objdump) and play the kit
# through under wine64 on a virtual display in code page 1251.
packages=(
  g++-mingw-w64-i686 g++-mingw-w64-x86-64 libz-mingw-w64-dev googletest cmake ninja-build
  binutils file zip imagemagick
  wine wine64 xvfb xauth locales fonts-liberation fonts-wine
)
case ${1:-} in
  --demo) ;;
  "")
    # The tests: the native builds (sanitizers, fuzzers, ThreadSanitizer),
    # the independent archive tools of the fixtures, the emulated guest, and
    # the signed kit's certificate and signature checks.
    packages+=(
      unzip p7zip-full libarchive-tools zlib1g-dev g++ clang libclang-rt-14-dev
      hyperfine time python3 strace clang-format
      mmdebstrap qemu-system-x86 e2fsprogs
      osslsigncode openssl
    )
    ;;
  *) usage ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

if dpkg-query -W -f='${Status}' wine32 2>/dev/null | grep -q 'install ok installed'; then
  echo "wine32 is installed; remove it (apt-get remove wine32) so wine64 runs the tests" >&2
  exit 1
fi

# Code page 1251 under Wine comes from a Russian UTF-8 locale.
if ! locale -a 2>/dev/null | grep -qi '^ru_RU\.utf8$'; then
  localedef -i ru_RU -f UTF-8 ru_RU.UTF-8
fi
