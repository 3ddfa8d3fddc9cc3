#!/usr/bin/env bash
# Makes the private wine prefix of the Windows tests anew, once per test run:
# 64-bit only, no crash dialog (a crash fails its test instead of waiting for a
# click), and wine's server ended after, so that each test's display is its own.
#   tests/wine/make-prefix.sh DIR     (in an X display: wine's first start draws)
set -euo pipefail
dir=${1:?the prefix folder}
export WINEPREFIX=$dir WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
rm -rf "$dir"
mkdir -p "$(dirname "$dir")"
wineboot --init
wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null
wineserver -w
[[ -f $dir/system.reg ]] || { echo "wine made no prefix at $dir" >&2; exit 1; }
