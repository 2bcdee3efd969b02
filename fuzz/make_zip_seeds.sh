#!/usr/bin/env bash
# Packs the archive fuzzer's encrypted seeds under the password the fuzzer
# extracts with, so that its runs start from archives that decrypt and
# inflate whole: Info-ZIP (deflated and stored) and 7-Zip (deflated), each
# with a folder, a text that deflates well, a binary file, an empty one and
# names in other alphabets (unflagged UTF-8 from Info-ZIP, flagged from
# 7-Zip).
#   fuzz/make_zip_seeds.sh PASSWORD OUTDIR
set -euo pipefail
password=$1
out=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out" "$work/tree/Samples"
for line in $(seq 1 60); do
    echo "program Line$line; begin writeln('line $line of a sample'); end."
done >"$work/tree/Samples/first.pas"
head -c 3000 /dev/urandom >"$work/tree/data.bin"
: >"$work/tree/empty.txt"
printf 'readme\r\n' >"$work/tree/readme.txt"
mkdir -p "$work/tree/Zoë"
printf 'world\n' >"$work/tree/Zoë/李 Қазақ.txt"
rm -f "$out"/*.zip
(cd "$work/tree" && export LC_ALL=C.UTF-8 &&
    zip -q -r -X -P "$password" "$out/infozip-deflated.zip" . &&
    zip -q -r -X -0 -P "$password" "$out/infozip-stored.zip" . &&
    7z a -tzip -mem=ZipCrypto -mx=5 -p"$password" "$out/7zip-deflated.zip" . >/dev/null)
