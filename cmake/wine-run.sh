#!/usr/bin/env bash
# Runs one Windows program under Wine inside the session that
# scripts/wine-session.sh prepared (WINEPREFIX, DISPLAY and the rest are
# exported by the caller). A program that fails says so with its exit code:
# a start that Wine itself refuses leaves no other trace in the output.
wine "$@"
status=$?
if ((status != 0)); then
    echo "wine-run: ${1##*/} ended with exit code $status" >&2
fi
exit $status
