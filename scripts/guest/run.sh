#!/usr/bin/env bash
# Boots the test guest once (scripts/guest-image.sh makes it) and runs a job
# in it: JOB_DIR goes in as the guest's second disk, the guest runs its
# job.sh (from the disk's root, as root, with the disk as working folder),
# and what the job left in the disk's out/ folder comes back into OUT_DIR
# with job.log and job.rc (the job's exit code). The guest's console goes to
# standard error as it comes. The root disk is used as a snapshot, so every
# boot starts from the same state, unless ZIRK_GUEST_WRITABLE=1.
#
# Usage: scripts/guest/run.sh IMAGE_DIR JOB_DIR OUT_DIR
# ZIRK_GUEST_TIMEOUT (seconds, default 3600) ends a guest that hangs;
# ZIRK_GUEST_CPUS (default: this machine's cores) is the guest's processors.
set -euo pipefail
if (($# != 3)); then
    sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2
    exit 2
fi
image_dir=$1
job_dir=$2
out_dir=$3

disk=$(mktemp /var/tmp/zirk-job.XXXXXX.img)
trap 'rm -f "$disk"' EXIT
# Room for what the job writes: screenshots, logs, reports and the demo's
# Wine prefix (the image is sparse: room costs nothing until written).
size_mb=$(($(du -sm "$job_dir" | cut -f1) + 4096))
mkdir -p "$job_dir/out"
mke2fs -q -t ext4 -L zirkjob -d "$job_dir" "$disk" "${size_mb}M"

# The emulator runs one thread per processor of the guest: as many as the
# machine has cores.
cpus=${ZIRK_GUEST_CPUS:-$(nproc)}
snapshot=on
[[ ${ZIRK_GUEST_WRITABLE:-} == 1 ]] && snapshot=off
# smap=off: with SMAP this qemu's emulation makes the guest kernel oops on
# Wine's first return to user mode.
timeout --kill-after=30 "${ZIRK_GUEST_TIMEOUT:-3600}" \
    qemu-system-x86_64 -machine pc -accel tcg,thread=multi -cpu max,smap=off -smp "$cpus" -m 3072 \
    -kernel "$image_dir/vmlinuz" -initrd "$image_dir/initrd.img" \
    -append "root=/dev/vda rw console=ttyS0 quiet loglevel=3 panic=-1 init=/usr/local/sbin/zirk-guest-init" \
    -drive "file=$image_dir/root.img,format=raw,if=virtio,snapshot=$snapshot" \
    -drive "file=$disk,format=raw,if=virtio" \
    -nic none -display none -monitor none -serial stdio -no-reboot \
    </dev/null >&2 || echo "guest: qemu ended with $?" >&2

rm -rf "$out_dir"
mkdir -p "$out_dir"
debugfs -R "rdump /out $out_dir" "$disk" >/dev/null 2>&1 || true
if [[ -d $out_dir/out ]]; then
    mv "$out_dir"/out/* "$out_dir"/ 2>/dev/null || true
    rmdir "$out_dir/out" 2>/dev/null || true
fi
for file in job.log job.rc; do
    debugfs -R "dump /$file $out_dir/$file" "$disk" >/dev/null 2>&1 || true
done
[[ -s $out_dir/job.rc ]] || echo "guest: the job did not finish" >&2
