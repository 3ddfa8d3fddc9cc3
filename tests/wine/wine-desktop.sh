#!/usr/bin/env bash
# Runs a command with a wine desktop in the current X display: the private prefix
# named by NIZ_WINEPREFIX (made once per run by tests/with-wine.sh --init), a
# window manager (openbox: wine's message box takes keys only once a window
# manager has given it the focus), and a wine server of its own that ends with
# the command.
#   NIZ_WINEPREFIX=DIR tests/wine/wine-desktop.sh -- command args...
# Wine's clipboard and desktop live in the first display that its server saw, so
# the commands that share a prefix take turns (CTest's resource lock), each in a
# display of its own with a new server.
set -euo pipefail
[[ ${1:-} == -- ]] && shift
: "${NIZ_WINEPREFIX:?the wine prefix to use}"
export WINEPREFIX=$NIZ_WINEPREFIX WINEARCH=win64 WINEDEBUG=-all
# No .NET runtime and no web engine (the program needs neither, and wine would
# ask to download them); no menu entries of the user's desktop for what an
# installer puts in the Start menu.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
[[ -f $WINEPREFIX/system.reg ]] || { echo "no wine prefix at $WINEPREFIX" >&2; exit 1; }
# A server left over by a command that was killed would keep the old display.
wineserver -k 2>/dev/null || true
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
cleanup() {
  wineserver -k 2>/dev/null || true
  kill $wm 2>/dev/null || true
  wait $wm 2>/dev/null || true
}
trap cleanup EXIT
# The window manager names itself on the root window once it manages the screen.
for ((i = 0; i < 100; i++)); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.05
done
"$@"
