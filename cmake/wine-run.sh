#!/usr/bin/env bash
# Runs one Windows program under Wine inside the session that
# scripts/wine-session.sh prepared (WINEPREFIX, DISPLAY and the rest are
# exported by the caller).
#
# A program that imports a DLL Windows lacks is refused, as Windows would
# refuse to start it. The prefix cannot do that itself: Wine's own user32
# imports Wine's zlib1.dll, so refusing that DLL stops every window.
"$(dirname "$0")/../scripts/check-imports.sh" "$1" || exit 127
exec wine "$@"
