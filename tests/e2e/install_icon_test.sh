#!/usr/bin/env bash
# The icon converter: small pictures with known averages, the pictures it must
# refuse, and the program's own picture, read back by an independent reader
# (ImageMagick).
#   install_icon_test.sh <xpm2png> <MainIcon.xpm>
set -euo pipefail
tool=$1 picture=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
bad() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# RGBA bytes of a PNG as hex, pixel by pixel, as ImageMagick reads them.
pixels() { convert "$1" -depth 8 rgba:- | od -An -v -tx1 | tr -d ' \n' | sed 's/\(.\{8\}\)/\1 /g; s/ $//'; }

xpm() {  # xpm <name> <header> <lines...>
  local name=$1 header=$2; shift 2
  { echo '/* XPM */'; echo 'static const char *t[] = {'; echo "\"$header\","
    local line; for line in "$@"; do echo "\"$line\","; done; echo '};'; } >"$tmp/$name.xpm"
}

# name | size | expected RGBA of each output pixel, row by row
xpm four '2 2 4 1' 'r c #FF0000' 'g c #00FF00' 'b c #0000FF' 'w c #FFFFFF' 'rg' 'bw'
xpm edge '2 2 2 1' 'r c #FF0000' '  c None' 'r ' 'r '   # half transparent
xpm third '3 3 2 1' 'k c #000000' 'w c #FFFFFF' 'kww' 'kww' 'kww'
xpm long '1 1 1 2' 'ab c #FFFF00008000' 'ab'
xpm same '256 1 1 1' '. c #123456' "$(printf '.%.0s' {1..256})"
cases=(
  "four|1|808080ff"                                      # the plain average
  "four|2|ff0000ff 00ff00ff 0000ffff ffffffff"           # unchanged at its own size
  "edge|1|ff000080"                                      # transparency does not darken red
  "third|2|555555ff ffffffff 555555ff ffffffff"          # a pixel split between two outputs
  "long|2|ff0080ff ff0080ff ff0080ff ff0080ff"           # two-character keys, 16-bit colours
)
for case in "${cases[@]}"; do
  IFS='|' read -r name size want <<<"$case"
  if ! "$tool" "$tmp/$name.xpm" "$size" "$tmp/$name-$size.png"; then
    bad "$name at $size: the tool failed"; continue
  fi
  got=$(pixels "$tmp/$name-$size.png")
  [[ $got == "$want" ]] || bad "$name at $size: got '$got', want '$want'"
done
# A long run of one colour goes through the compressor's longest matches.
"$tool" "$tmp/same.xpm" 300 "$tmp/same.png" || bad "same: the tool failed"
[[ $(convert "$tmp/same.png" -format '%w %h %k' info:) == "300 300 1" ]] || bad "same: not 300x300 of one colour"
[[ $(pixels "$tmp/same.png" | cut -c1-8) == 123456ff ]] || bad "same: wrong colour"

# Pictures that must be refused, leaving no output file behind.
xpm named '1 1 1 1' 'r c red' 'r'
xpm short '2 1 1 1' 'r c #FF0000' 'r'
xpm undefined '2 1 1 1' 'r c #FF0000' 'rx'
xpm rows '1 2 1 1' 'r c #FF0000' 'r'
xpm nokey '1 1 1 1' 'r m #FF0000' 'r'
xpm badhex '1 1 1 1' 'r c #FF00GG' 'r'
printf 'not a picture\n' >"$tmp/text.xpm"
for name in named short undefined rows nokey badhex text; do
  if "$tool" "$tmp/$name.xpm" 16 "$tmp/$name.png" 2>"$tmp/err"; then
    bad "$name: accepted"
  elif [[ -e $tmp/$name.png || -e $tmp/$name.png.part ]]; then
    bad "$name: left a file behind"
  elif ! grep -q . "$tmp/err"; then
    bad "$name: refused without saying why"
  fi
done
for size in 0 -1 4097 x; do
  "$tool" "$tmp/four.xpm" "$size" "$tmp/size.png" 2>/dev/null && bad "size $size: accepted"
done
"$tool" "$tmp/missing.xpm" 16 "$tmp/missing.png" 2>/dev/null && bad "a missing file: accepted"

# The program's own picture: at its own size exactly what the window shows,
# and at every theme size close to ImageMagick's own area average of it.
# Transparent pixels compare over magenta, so their hidden colour does not count.
flat() { convert "$1" -background '#FF00FF' -flatten -depth 8 rgb:- | od -An -v -tx1; }
"$tool" "$picture" 256 "$tmp/icon-256.png" || bad "the icon at 256: the tool failed"
[[ $(flat "$tmp/icon-256.png") == "$(flat "$picture")" ]] || bad "the icon at 256 differs from the picture"
for size in 16 22 24 32 48 64 128; do
  "$tool" "$picture" "$size" "$tmp/icon-$size.png" || { bad "the icon at $size: the tool failed"; continue; }
  convert "$picture" -filter box -resize "${size}x${size}" "$tmp/ref-$size.png"
  [[ $(identify -format '%w %h' "$tmp/icon-$size.png") == "$size $size" ]] || bad "the icon at $size: wrong size"
  # Root mean square difference as a fraction of full scale.
  rmse=$({ compare -metric RMSE "$tmp/icon-$size.png" "$tmp/ref-$size.png" null: 2>&1 || true; } | sed 's/.*(\(.*\))/\1/')
  LC_ALL=C awk -v e="$rmse" 'BEGIN { exit !(e < 0.03) }' || bad "the icon at $size: far from an area average (RMSE $rmse)"
done

((failures == 0)) || { echo "$failures failure(s)" >&2; exit 1; }
echo "all icon checks passed"
