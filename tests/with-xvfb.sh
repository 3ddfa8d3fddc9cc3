#!/usr/bin/env bash
# Runs a command in a private Xvfb display of its own and stops the display after.
#   tests/with-xvfb.sh [--dpi N] [--size WxH] [--xrdb RESOURCES] -- command args...
# --xrdb merges resource lines (as "Xft.dpi: 192") into the display's resource
# manager, as a desktop session does, before the command starts.
set -euo pipefail
dpi=96
size=1280x1024
resources=
while (($#)); do
  case "$1" in
    --dpi) dpi=$2; shift 2 ;;
    --size) size=$2; shift 2 ;;
    --xrdb) resources=$2; shift 2 ;;
    --) shift; break ;;
    *) break ;;
  esac
done
fifo=$(mktemp -u)
mkfifo "$fifo"
exec 3<>"$fifo"
rm -f "$fifo"
Xvfb -displayfd 3 -screen 0 "${size}x24" -dpi "$dpi" -nolisten tcp -noreset 2>/dev/null &
xpid=$!
trap 'kill $xpid 2>/dev/null; wait $xpid 2>/dev/null || true' EXIT
read -r -t 20 num <&3 || { echo "Xvfb did not start" >&2; exit 1; }
exec 3>&-
export DISPLAY=":$num"
unset WAYLAND_DISPLAY
[[ -z $resources ]] || printf '%s\n' "$resources" | xrdb -nocpp -merge
"$@"
