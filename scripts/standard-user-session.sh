#!/usr/bin/env bash
# Runs a Windows program as a standard user: an unprivileged account of this
# machine with a Wine prefix and an X display of its own, whose program
# folder ("C:\Program Files\ZIRK") and Windows folders are root's (folders
# 755, files 644), so that every write there fails with "access denied" as
# on Windows for a user without administrator rights. (As root, Wine can
# write everywhere.)
#
# Usage (as root): scripts/standard-user-session.sh BUILD_DIR PROGRAM [ARGS...]
#   BUILD_DIR  a win64 build: ZIRKInst.exe becomes the program folder's
#              ZIRKSetup.exe, argv_recorder.exe its ZirkQRX.exe
#   PROGRAM    the Windows program to run as the user (e.g. a test driver)
# The account (ZIRK_STANDARD_USER, default zirkstudent) and its prefix are
# made on first use and kept; every run puts the program folder back as an
# administrator's installation leaves it and empties what the user's runs
# kept (the user's copy of the program folder under LocalAppData). The
# program runs with ZIRK_PROGRAM_DIR set to the program folder's Windows
# path and ZIRK_SHOTS at a folder of its own, whose pictures are copied to
# BUILD_DIR/shots afterwards. The exit code is the program's.
set -euo pipefail

[[ $(id -u) == 0 ]] || { echo "standard-user-session.sh: run as root" >&2; exit 2; }
(($# >= 2)) || { sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2; exit 2; }
build=$(cd "$1" && pwd)
program=$(realpath "$2")
shift 2

account=${ZIRK_STANDARD_USER:-zirkstudent}
if ! id "$account" >/dev/null 2>&1; then
    useradd -m -s /bin/bash "$account"
fi
home=$(getent passwd "$account" | cut -d: -f6)
prefix=$home/wine-zirk
run=$home/run

as_user() {  # script: runs in the account's session environment
    su "$account" -s /bin/bash -c "
        export HOME='$home' WINEPREFIX='$prefix' WINEARCH=win64 WINEDEBUG=-all
        export WINEDLLOVERRIDES='winemenubuilder.exe=d;mscoree=d;mshtml=d'
        export LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8
        $1"
}

# The prefix, once: Wine accepts only a prefix its user owns.
if [[ ! -f $prefix/.zirk-ready ]]; then
    rm -rf "$prefix"
    as_user "wineboot -i </dev/null >/dev/null 2>&1; wineserver -w
        wine reg add 'HKCU\\Software\\Wine\\X11 Driver' /v Managed /d N /f </dev/null >/dev/null 2>&1
        wineserver -w
        for folder in \"\$WINEPREFIX\"/drive_c/users/*/*; do
            if [[ -L \$folder ]]; then rm \"\$folder\" && mkdir \"\$folder\"; fi
        done
        cp /usr/share/wine/fonts/* \"\$WINEPREFIX/drive_c/windows/Fonts/\" 2>/dev/null || true
        touch \"\$WINEPREFIX/.zirk-ready\""
fi

# The program folder as an administrator's installation leaves it, and the
# Windows folders, all root's.
drive_c=$prefix/drive_c
programs=$drive_c/Program\ Files/ZIRK
rm -rf "$programs"
mkdir -p "$programs"
cp "$build/ZIRKInst.exe" "$programs/ZIRKSetup.exe"
cp "$build/argv_recorder.exe" "$programs/ZirkQRX.exe"
printf 'marker' >"$programs/loadzirk.dat"
printf '[Work Directory]\r\nPath=\r\nLabel=machine\r\n' >"$programs/XL.INI"
# Its uninstall log, as the installer writes it (Windows-1251).
mkdir -p "$programs/UNINST"
win_programs='C:\Program Files\ZIRK'
printf '%s\r\n' 'Удаление Zirk Studio|Удалить систему Zirk Studio и связанные с ней компоненты?|Система Zirk Studio полностью удалена.|Система Zirk Studio удалена, за исключением следующих файлов:|' \
    "$win_programs\ZIRKSetup.exe" "$win_programs\ZirkQRX.exe" "$win_programs\loadzirk.dat" \
    "$win_programs\UNINST\zirk.log" | iconv -f UTF-8 -t CP1251 >"$programs/UNINST/zirk.log"
chown -R root:root "$programs" "$drive_c/windows"
chmod 755 "$programs" "$programs/UNINST" "$drive_c/windows" "$drive_c/windows/system32"
find "$programs" -type f -exec chmod 644 {} +

# What earlier runs kept for the user, and the program to run.
rm -rf "$drive_c/users/$account/AppData/Local/VirtualStore" "$drive_c/users/$account/Zirk"*
rm -rf "$run"
mkdir -p "$run/shots"
cp "$program" "$run/"
chown -R "$account:" "$run"

status=0
as_user "
    fifo=\$(mktemp -u); mkfifo \"\$fifo\"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>\"\$fifo\" >/dev/null 2>&1 &
    xvfb=\$!
    read -r display <\"\$fifo\"; rm -f \"\$fifo\"
    export DISPLAY=:\$display
    export ZIRK_PROGRAM_DIR='C:\\Program Files\\ZIRK'
    export ZIRK_SHOTS='Z:${run//\//\\}\\shots'
    wineserver -p </dev/null >/dev/null 2>&1 || true
    wine cmd /c exit </dev/null >/dev/null 2>&1 || true
    status=0
    wine '$run/$(basename "$program")' $(printf '%q ' "$@") || status=\$?
    wineserver -k </dev/null >/dev/null 2>&1 || true
    kill \$xvfb 2>/dev/null; wait \$xvfb 2>/dev/null
    exit \$status" || status=$?
mkdir -p "$build/shots"
cp "$run"/shots/*.png "$build/shots/" 2>/dev/null || true
exit "$status"
