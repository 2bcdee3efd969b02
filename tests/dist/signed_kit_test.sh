#!/usr/bin/env bash
# scripts/make-dist.sh with a certificate: every copy of the executables in
# the kit carries a signature that osslsigncode accepts against that
# certificate, one changed byte breaks it, and the build's own files stay as
# they were. Bad signing arguments stop the script before anything is
# packed. Works in its own folder, so build/dist* stay untouched.
#
# Usage: tests/dist/signed_kit_test.sh BUILD_DIR   (a built win32 or win64 folder)
#
# Compound conditions go to check as one string in single quotes, expanded
# by eval when checked.
# shellcheck disable=SC2016
set -euo pipefail
(($# == 1)) || { echo "usage: $0 BUILD_DIR" >&2; exit 2; }
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$1" && pwd)
target=$(basename "$build")
kit_name=$([[ $target == win32 ]] && echo dist || echo dist64)
for tool in openssl osslsigncode unzip; do
    command -v $tool >/dev/null || { echo "FAIL: $tool is missing (scripts/install-deps.sh)"; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
check() {  # description, command...
    local what=$1
    shift
    if "$@"; then
        echo "ok: $what"
    else
        echo "FAIL: $what"
        failures=$((failures + 1))
    fi
}
make_dist() {  # arguments...
    BUILD_ROOT=$(dirname "$build") "$root/scripts/make-dist.sh" --no-build "$@" "$target"
}
verifies() {  # file
    osslsigncode verify -CAfile "$work/cert.pem" -in "$1" >"$work/verify.log" 2>&1 ||
        { sed 's/^/  /' "$work/verify.log"; return 1; }
}
fails_to_verify() {  # file
    ! osslsigncode verify -CAfile "$work/cert.pem" -in "$1" >/dev/null 2>&1
}

cd "$work"
# A self-signed code-signing certificate in the publisher's name, as the
# version resource gives it.
openssl req -x509 -newkey rsa:2048 -nodes -keyout key.pem -out cert.pem -days 2 \
    -subj "/CN=Zirk Studio team" -addext extendedKeyUsage=codeSigning 2>/dev/null

# Each of these must be refused with exit 2, saying why, before the output
# folder is even made.
while IFS='|' read -r arguments reason; do
    out=$work/refused
    code=0
    # shellcheck disable=SC2086  # the arguments are split on purpose
    make_dist -o "$out" $arguments >/dev/null 2>"$work/refused.log" || code=$?
    check "refused ($arguments): exit 2, says '$reason', packs nothing" \
        eval '((code == 2)) && grep -qF -- "$reason" "$work/refused.log" && [[ ! -e $out ]]'
done <<'EOF'
--sign-cert cert.pem|needs both --sign-cert and --sign-key
--sign-key key.pem|needs both --sign-cert and --sign-key
--sign-cert missing.pem --sign-key key.pem|missing.pem does not exist
--sign-cert cert.pem --sign-key missing.pem|missing.pem does not exist
--sign-cert key.pem --sign-key key.pem|key.pem is not a PEM certificate
--timestamp http://127.0.0.1:9/|--timestamp needs --sign-cert
EOF

# A time-stamping server that does not answer fails the signing: the URL
# reaches osslsigncode, and no kit is packed without its countersignature.
code=0
make_dist -o "$work/stamped" --sign-cert cert.pem --sign-key key.pem \
    --timestamp http://127.0.0.1:9/ >/dev/null 2>&1 || code=$?
check "an unreachable time-stamping server fails the run before packing" \
    eval '((code != 0)) && [[ ! -e $work/stamped/$kit_name ]]'

before=$(sha256sum "$build/ZIRKInst.exe" "$build/ZirkQRX.exe")
out=$work/signed
code=0
make_dist -o "$out" --sign-cert cert.pem --sign-key key.pem >"$work/signed.log" 2>&1 || code=$?
check "the signed kit is packed" eval '((code == 0))'
((code == 0)) || { cat "$work/signed.log"; exit 1; }
kit=$out/$kit_name
after=$(sha256sum "$build/ZIRKInst.exe" "$build/ZirkQRX.exe")
check "the build's executables are left as they were" test "$after" = "$before"
check "the key is not printed" eval '! grep -qF -f <(sed "1d;\$d" key.pem) "$work/signed.log"'

password=$(sed -n 's/^ZIRK_ARCHIVE_PASSWORD:[A-Z]*=//p' "$build/CMakeCache.txt")
mkdir volume
unzip -q -P "$password" -d volume "$kit/setup.dat" SYSTEM/remzap.exe ZirkQRX.exe
unset password

for file in "$kit/setup.exe" volume/SYSTEM/remzap.exe volume/ZirkQRX.exe; do
    check "${file#"$work/"} verifies against the certificate" verifies "$file"
done
check "the installer and the volume's uninstaller are the same signed file" \
    cmp -s "$kit/setup.exe" volume/SYSTEM/remzap.exe

# One byte in the middle of the image, which the signature's digest covers.
cp volume/SYSTEM/remzap.exe tampered.exe
offset=$(($(stat -c %s tampered.exe) / 2))
byte=$(od -An -tu1 -j "$offset" -N1 tampered.exe | tr -d ' ')
printf '%b' "\\x$(printf %02x $((byte ^ 0xff)))" | dd of=tampered.exe bs=1 seek="$offset" \
    conv=notrunc status=none
check "one changed byte makes verification fail" fails_to_verify tampered.exe

# Without a certificate: said so, and the installer is the build's own file.
code=0
make_dist -o "$out" >"$work/unsigned.log" 2>&1 || code=$?
check "without a certificate the run says the kit is unsigned" \
    eval '((code == 0)) && grep -q "the kit is unsigned" "$work/unsigned.log"'
check "without a certificate setup.exe is the build's executable" \
    cmp -s "$kit/setup.exe" "$build/ZIRKInst.exe"

((failures == 0)) || { echo "$failures check(s) failed"; exit 1; }
echo "all checks passed"
