#!/usr/bin/env bash
# Writes a small PDF whose pages are the given UTF-8 text files, each set in
# a serif font on an A4 page. The pages are pictures (grey JPEG), so the
# Cyrillic text needs no embedded font: ImageMagick draws it, the PDF
# structure is written here by hand.
#
# Usage: make-pdf.sh OUTPUT.pdf PAGE.txt...
set -euo pipefail
(($# >= 2)) || { echo "usage: $0 OUTPUT.pdf PAGE.txt..." >&2; exit 2; }
output=$1
shift
export LC_ALL=C  # byte offsets, not characters

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# 120 dots per inch on A4 (595 x 842 points).
width=992
height=1403
n=0
for page in "$@"; do
    n=$((n + 1))
    # ImageMagick reads "%" and backslashes in the text as escapes.
    text=$(sed 's/%/%%/g; s/\\/\\\\/g' "$page")
    convert -size ${width}x${height} xc:white -font Liberation-Serif -pointsize 26 \
        -fill black -interline-spacing 8 -annotate +110+140 "$text" \
        -colorspace Gray -quality 75 "$work/page$n.jpg"
done

pdf=$work/out.pdf
offsets=()
emit() { printf '%s' "$1" >>"$pdf"; }
object() {  # number, text: starts object n at the current end of the file
    offsets[$1]=$(stat -c %s "$pdf")
    emit "$1 0 obj
$2"
}

printf '%%PDF-1.4\n%%\xe2\xe3\xcf\xd3\n' >"$pdf"
kids=
for ((i = 1; i <= n; i++)); do
    kids+="$((3 * i)) 0 R "
done
object 1 "<< /Type /Catalog /Pages 2 0 R >>
endobj
"
object 2 "<< /Type /Pages /Count $n /Kids [ ${kids% } ] >>
endobj
"
for ((i = 1; i <= n; i++)); do
    page=$((3 * i))
    content="q 595 0 0 842 0 0 cm /Im$i Do Q"
    object $page "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842]
   /Resources << /XObject << /Im$i $((page + 2)) 0 R >> >> /Contents $((page + 1)) 0 R >>
endobj
"
    object $((page + 1)) "<< /Length ${#content} >>
stream
$content
endstream
endobj
"
    object $((page + 2)) "<< /Type /XObject /Subtype /Image /Width $width /Height $height
   /ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /DCTDecode
   /Length $(stat -c %s "$work/page$i.jpg") >>
stream
"
    cat "$work/page$i.jpg" >>"$pdf"
    emit "
endstream
endobj
"
done
info=$((3 * n + 3))
object $info "<< /Title (Exerlo: PDF version) /Producer (Zirk Studio sample kit) >>
endobj
"

xref=$(stat -c %s "$pdf")
emit "xref
0 $((info + 1))
0000000000 65535 f 
"
for ((i = 1; i <= info; i++)); do
    emit "$(printf '%010d 00000 n ' "${offsets[$i]}")
"
done
emit "trailer
<< /Size $((info + 1)) /Root 1 0 R /Info $info 0 R >>
startxref
$xref
%%EOF
"
mv "$pdf" "$output"
