#!/usr/bin/env bash
# Runs one Windows program under Wine inside the session that
# scripts/wine-session.sh prepared (WINEPREFIX, DISPLAY and the rest are
# exported by the caller).
#
# A program that imports a DLL Windows lacks is refused, as Windows would
# refuse to start it. The prefix cannot do that itself: Wine's own user32
# imports Wine's zlib1.dll, so refusing that DLL stops every window.
#
# A program that fails says so with its exit code: a start that Wine itself
# refuses leaves no other trace in the output.
"$(dirname "$0")/../scripts/check-imports.sh" "$1" || exit 127
wine "$@"
status=$?
if ((status != 0)); then
    echo "wine-run: ${1##*/} ended with exit code $status" >&2
fi
# Killed outright: by the kernel for want of memory, or by the Wine server,
# which kills a process still alive about a second after its last thread
# ended. The kernel's log tells the two apart.
if ((status == 137)); then
    dmesg 2>/dev/null | tail -n 5 | sed 's/^/wine-run: kernel: /' >&2
fi
exit $status
