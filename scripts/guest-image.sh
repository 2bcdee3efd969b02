#!/usr/bin/env bash
# Makes, once per machine, the guest that runs the 32-bit build: this
# machine's kernel cannot run 32-bit code, but an emulated 64-bit Debian
# guest (qemu-system-x86_64, no KVM needed) whose kernel can, with wine32,
# runs it as a 64-bit Windows runs 32-bit programs.
#
# Everything comes from Debian's archive: mmdebstrap makes the root file
# system (amd64 with i386 added), mke2fs writes it into an ext4 image without
# mounting, and one boot of the guest makes its Wine prefix into the image.
# The image, its kernel and initrd are cached in $ZIRK_GUEST_CACHE (default
# /var/cache/zirk-guest) under a key made of the scripts that shape them, and
# made again only when those change. Takes 6-10 minutes; prints the folder.
#
# Usage: scripts/guest-image.sh
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
cache=${ZIRK_GUEST_CACHE:-/var/cache/zirk-guest}
mirror=${ZIRK_GUEST_MIRROR:-http://deb.debian.org/debian}

packages=(
    linux-image-amd64 mount kmod procps psmisc
    wine wine64 wine32:i386 xvfb xauth imagemagick fonts-wine fonts-liberation locales
    cmake binutils zip unzip p7zip-full file
)
shaping=(scripts/guest-image.sh scripts/guest/init scripts/wine-session.sh)
key=$( (printf '%s\n' "${packages[@]}" "$mirror"; cat "${shaping[@]}") | sha256sum | cut -c1-16)
image_dir=$cache/$key
if [[ -f $image_dir/root.img ]]; then
    echo "$image_dir"
    exit 0
fi

for tool in mmdebstrap mke2fs qemu-system-x86_64; do
    if ! command -v "$tool" >/dev/null; then
        echo "guest-image: $tool is missing (scripts/install-deps.sh installs it)" >&2
        exit 1
    fi
done

mkdir -p "$cache"
work=$(mktemp -d "$cache/making.XXXXXX")
trap 'rm -rf "$work"' EXIT
started=$SECONDS

echo "guest-image: root file system from $mirror" >&2
mmdebstrap --quiet --variant=apt --architectures=amd64,i386 \
    --aptopt='APT::Install-Recommends "false"' \
    --include="$(IFS=,; echo "${packages[*]}")" \
    --customize-hook='chroot "$1" localedef -i ru_RU -f UTF-8 ru_RU.UTF-8' \
    --customize-hook="cp '$root/scripts/guest/init' \"\$1/usr/local/sbin/zirk-guest-init\"" \
    --customize-hook='rm -rf "$1"/var/cache/apt/archives/*.deb "$1"/var/lib/apt/lists/*' \
    bookworm "$work/root" "deb $mirror bookworm main" >&2

kernel=$(find "$work/root/boot" -name 'vmlinuz-*' | sort | tail -1)
initrd=$(find "$work/root/boot" -name 'initrd.img-*' | sort | tail -1)
cp "$kernel" "$work/vmlinuz"
cp "$initrd" "$work/initrd.img"
mke2fs -q -t ext4 -L zirkroot -d "$work/root" "$work/root.img" 8G
rm -rf "$work/root"
echo "guest-image: root file system made in $((SECONDS - started)) s" >&2

# The Wine prefix takes the guest about two minutes: make it once, into the
# image, with the same preparation as every test prefix here.
job=$work/job
mkdir -p "$job/scripts"
cp scripts/wine-session.sh "$job/scripts/"
cat >"$job/job.sh" <<'JOB'
set -eu
source scripts/wine-session.sh
wine_session_start /root/zirk-prefix
wine_session_end
echo "prefix made"
JOB
ZIRK_GUEST_WRITABLE=1 scripts/guest/run.sh "$work" "$job" "$work/out"
if [[ $(cat "$work/out/job.rc" 2>/dev/null) != 0 ]]; then
    echo "guest-image: making the Wine prefix in the guest failed" >&2
    exit 1
fi

mkdir -p "$image_dir"
mv "$work"/{vmlinuz,initrd.img,root.img} "$image_dir/"
# Earlier images are of no more use.
find "$cache" -mindepth 1 -maxdepth 1 -type d ! -name "$key" ! -name "making.*" \
    -exec rm -rf {} +
echo "guest-image: ready in $((SECONDS - started)) s" >&2
echo "$image_dir"
