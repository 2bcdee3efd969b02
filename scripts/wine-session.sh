# Sourced by the scripts that run Windows programs. Prepares a throwaway Wine
# prefix under "$1" and an X display (Xvfb when none is given), in the start
# order that keeps Wine's helper processes from holding the caller's pipes.
# Call wine_session_end (or let the EXIT trap do it) to stop both.
# ZIRK_PREFIX_TEMPLATE names a prefix made this way earlier: it is copied
# instead (the emulated guest takes minutes to make one). The display is
# ZIRK_SCREEN pixels (default 1920x1200x24): large enough for the windows at
# twice their size, as a display of 192 dots per inch shows them.

wine_session_start() {
    local prefix=$1
    export WINEPREFIX=$prefix WINEARCH=win64 WINEDEBUG=-all
    export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"
    # Code page 1251, as on the machines the program is made for.
    export LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8

    if [[ -z ${DISPLAY:-} || ${ZIRK_OWN_DISPLAY:-} == 1 ]]; then
        local fifo
        fifo=$(mktemp -u)
        mkfifo "$fifo"
        Xvfb -displayfd 3 -screen 0 "${ZIRK_SCREEN:-1920x1200x24}" -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
        ZIRK_XVFB_PID=$!
        local display_number
        read -r display_number <"$fifo"
        rm -f "$fifo"
        export DISPLAY=:$display_number
    fi

    rm -rf "$prefix"
    mkdir -p "$(dirname "$prefix")"
    if [[ -n ${ZIRK_PREFIX_TEMPLATE:-} ]]; then
        cp -a "$ZIRK_PREFIX_TEMPLATE" "$prefix"
        wineserver -p </dev/null >/dev/null 2>&1 || true
        wine cmd /c exit </dev/null >/dev/null 2>&1 || true
        wine_keep_desktop
        trap wine_session_end EXIT
        return
    fi
    wineboot -i </dev/null >/dev/null 2>&1 || true
    # The server wineboot started ends the moment its last program does
    # (-p0), and "wineserver -p" cannot change a running server: it must be
    # gone first. Otherwise a program that starts as the server ends finds
    # its connection reset and exits with code 1 before its first line.
    wineserver -w </dev/null >/dev/null 2>&1 || true
    wineserver -p </dev/null >/dev/null 2>&1 || true
    wine cmd /c exit </dev/null >/dev/null 2>&1 || true
    # Without a window manager every hide otherwise costs about two seconds.
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f </dev/null >/dev/null 2>&1
    cp /usr/share/wine/fonts/* "$prefix/drive_c/windows/Fonts/" 2>/dev/null || true
    # Wine links Desktop, Documents and the like to the host's home folder:
    # shortcuts the programs make would land in it, and every prefix would
    # share them. Each prefix gets folders of its own instead.
    local folder
    for folder in "$prefix"/drive_c/users/*/*; do
        if [[ -L $folder ]]; then
            rm "$folder" && mkdir "$folder"
        fi
    done
    wine_keep_desktop
    trap wine_session_end EXIT
}

# The desktop (explorer.exe) closes about a second after its last program
# ends, and a program that starts while it closes can die before its first
# line with exit code 1 and no message. ctest starts its serial tests 1.1 to
# 1.5 s apart: now and then one would start just then. The session's own
# desktop, started here with no pipe of the caller's, stays open for the
# whole session: a windowless program that waits on a pipe is its second
# user. (A desktop that a test's program starts would hold that test's
# output pipe open for as long as it lives.)
wine_keep_desktop() {
    (
        wine explorer.exe /desktop &
        sleep infinity | wine cmd /c pause
    ) </dev/null >/dev/null 2>&1 &
    ZIRK_DESKTOP_KEEPER=$!
    # That desktop starts in the background, and a program started in the
    # meantime would start one of its own. rundll32 without arguments
    # returns once a desktop is up (starting it, with no pipe of the
    # caller's, if the keeper's is not); a desktop still there after it has
    # ended and the closing delay has passed is the one that stays.
    local try
    for try in 1 2 3; do
        wine rundll32.exe </dev/null >/dev/null 2>&1 || true
        sleep 1.5
        if wine_desktop_running; then
            return 0
        fi
    done
    echo "wine-session: the desktop of $WINEPREFIX does not stay up" >&2
}

wine_desktop_running() {
    wine_program_running 'explorer\.exe'
}

# Whether a program of this session's prefix runs whose command line
# matches the extended regular expression $1 (case-insensitive).
wine_program_running() {
    local pid
    for pid in $(pgrep -if "$1" 2>/dev/null); do
        if tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX"; then
            return 0
        fi
    done
    return 1
}

wine_session_end() {
    wineserver -k </dev/null >/dev/null 2>&1 || true
    if [[ -n ${ZIRK_DESKTOP_KEEPER:-} ]]; then
        pkill -P "$ZIRK_DESKTOP_KEEPER" 2>/dev/null || true
        wait "$ZIRK_DESKTOP_KEEPER" 2>/dev/null || true
        ZIRK_DESKTOP_KEEPER=
    fi
    if [[ -n ${ZIRK_XVFB_PID:-} ]]; then
        kill "$ZIRK_XVFB_PID" 2>/dev/null || true
        wait "$ZIRK_XVFB_PID" 2>/dev/null || true
        ZIRK_XVFB_PID=
    fi
}
