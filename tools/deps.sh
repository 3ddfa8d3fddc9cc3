#!/usr/bin/env bash
# Installs the Debian packages that a purpose needs, only when one is missing.
#   tools/deps.sh run    what building and starting the program needs
#   tools/deps.sh test   that, plus what the tests and benchmarks need
set -euo pipefail

# fluid: the CMake config of libfltk1.3-dev names /usr/bin/fluid and fails without it.
# fonts-liberation2: faces with the widths of the platform's sans-serif fonts, so that
# texts fit the controls they were laid out for.
# libxext-dev: the double-buffer extension (Xdbe.h) the form window renews its buffer through.
run_pkgs=(g++ cmake make pkg-config libfltk1.3-dev fluid nlohmann-json3-dev fonts-liberation2 libxext-dev)
test_pkgs=(libgtest-dev libbenchmark-dev xvfb xdotool xclip x11-utils locales-all
           imagemagick clang libclang-rt-14-dev dpkg-dev file
           desktop-file-utils appstream python3 libx11-dev libxtst-dev)

case "${1:-run}" in
  run) pkgs=("${run_pkgs[@]}") ;;
  test) pkgs=("${run_pkgs[@]}" "${test_pkgs[@]}") ;;
  *) echo "usage: $0 run|test" >&2; exit 2 ;;
esac

missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
((${#missing[@]} == 0)) && exit 0

sudo=()
((EUID == 0)) || sudo=(sudo)
echo "installing: ${missing[*]}" >&2
"${sudo[@]}" apt-get update -q
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
