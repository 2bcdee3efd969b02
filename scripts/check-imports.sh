#!/usr/bin/env bash
# Fails, naming the DLL, when a Windows executable imports a DLL that not
# every supported Windows (7 and later) has. Wine has more (its own zlib1.dll
# for one): a program that needs one of those runs under Wine and fails to
# start on a user's machine.
#
# Usage: scripts/check-imports.sh EXE...
set -euo pipefail
declare -A windows_dll
for dll in advapi32 comctl32 comdlg32 gdi32 kernel32 msimg32 msvcrt ole32 oleaut32 \
    shell32 shlwapi user32 version winmm ws2_32; do
    windows_dll[$dll.dll]=1
done
status=0
for exe in "$@"; do
    imports=$(LC_ALL=C objdump -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p') || {
        echo "check-imports: cannot read $exe" >&2
        exit 1
    }
    while read -r dll; do
        if [[ -n $dll && -z ${windows_dll[${dll,,}]:-} ]]; then
            echo "check-imports: $exe imports $dll, which Windows does not have" >&2
            status=1
        fi
    done <<<"$imports"
done
exit $status
