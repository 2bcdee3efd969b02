#!/usr/bin/env bash
# Runs one Windows program under Wine inside the session that
# scripts/wine-session.sh prepared (WINEPREFIX, DISPLAY and the rest are
# exported by the caller).
exec wine "$@"
