#!/usr/bin/env bash
# Runs a Windows program of the build under wine, in the build's private wine
# prefix (never the user's ~/.wine), quietly, with no prompt for wine's Mono or
# Gecko, and with a bounded life.
#   tests/with-wine.sh program.exe args...
#   tests/with-wine.sh --init     makes the prefix afresh and keeps its server up
#   tests/with-wine.sh --stop     stops the prefix's server
# NIZ_WINEPREFIX names the prefix (default: wineprefix in the current folder);
# NIZ_WINE_TIMEOUT bounds one run in seconds (default 300).
set -euo pipefail
export WINEPREFIX=${NIZ_WINEPREFIX:-$PWD/wineprefix}
export WINEARCH=win64
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
case "${1:-}" in
  --init)
    wineserver -k 2>/dev/null || true
    rm -rf "$WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    # The server stays up for the whole run, so that each program starts quickly.
    # Nothing of wine's may keep the caller's output open (CTest waits for it).
    timeout 300 wine wineboot --init >/dev/null 2>&1 </dev/null
    timeout 60 wineserver -w
    wineserver -p 600 >/dev/null 2>&1 </dev/null
    exit 0 ;;
  --stop)
    wineserver -k >/dev/null 2>&1 </dev/null || true
    exit 0 ;;
esac
# Wine's own services, which the first program of a prefix starts, would keep
# a pipe given as output open long after the program: the program writes to
# files, which are shown once it has ended.
out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
rc=0
timeout -k 5 "${NIZ_WINE_TIMEOUT:-300}" wine "$@" >"$out" 2>"$err" </dev/null || rc=$?
cat "$out"
cat "$err" >&2
exit "$rc"
