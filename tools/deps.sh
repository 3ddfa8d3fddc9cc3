#!/usr/bin/env bash
# Installs the Debian packages that a purpose needs, only when one is missing.
#   tools/deps.sh run    what building and starting the program needs
#   tools/deps.sh test   that, plus what the tests and benchmarks need, the Windows ones too
#   tools/deps.sh windows  what cross-building the Windows program and testing it under wine needs
#   tools/deps.sh fuzz   that, plus clang's libFuzzer for tests/fuzz/run-fuzz.sh
set -euo pipefail

# fluid: the CMake config of libfltk1.3-dev names /usr/bin/fluid and fails without it.
# fonts-liberation2: faces with the widths of the platform's sans-serif fonts, so that
# texts fit the controls they were laid out for.
# libxext-dev: the double-buffer extension (Xdbe.h) the form window renews its buffer through.
# scdoc: makes the manual page from its source.
# libatk*-dev, libatspi2.0-dev, libglib2.0-dev: the accessibility module (ATK objects, the
# bus bridge, GLib's main loop); the program loads it only when an accessibility bus is there.
# libdbus-1-dev: the module pings the registry itself, without waiting, when it keeps keys waiting.
# librsvg2-bin: ImageMagick draws SVG pictures through its rsvg-convert.
# build-essential, debhelper, lintian, devscripts (hardening-check), appstream-util: the Debian
# package is built, linted and checked as the archive would; python3-xlib: the
# window tests' driver speaks X as a window manager would; man-db: the manual
# page is rendered as man shows it.
# gettext: msgfmt compiles the message catalogs at build time.
# at-spi2-core, dbus, python3-pyatspi: the private accessibility desktop (bus launcher,
# registry) of the screen-reader tests and their client, the interface Orca uses.
# orca, python3-gi, gir1.2-gtk-3.0, gir1.2-atk-1.0: Debian's screen reader against the program
# (its test and benchmark) and the GTK 3 window it is measured against. Orca's own
# dependencies come with it (speech-dispatcher among them, which the runs do not start: Orca
# writes its speech to its debug file); nothing else is needed to run it on a private bus.
# ccache: used when present, so that rebuilds take unchanged sources from its cache.
# git: the package test copies the tracked source files as the archive would get them.
run_pkgs=(g++ cmake make pkg-config libfltk1.3-dev fluid nlohmann-json3-dev fonts-liberation2 scdoc gettext
          libatk1.0-dev libatk-bridge2.0-dev libatspi2.0-dev libdbus-1-dev libglib2.0-dev libxext-dev)
test_pkgs=(libgtest-dev libbenchmark-dev xvfb xdotool xclip x11-utils locales-all librsvg2-bin
           imagemagick dpkg-dev file ccache
           desktop-file-utils appstream python3 python3-xlib libx11-dev libxtst-dev man-db
           build-essential debhelper lintian devscripts appstream-util
           at-spi2-core dbus python3-pyatspi libxfixes-dev strace x11-xserver-utils git
           orca python3-gi gir1.2-gtk-3.0 gir1.2-atk-1.0)
# g++-mingw-w64-x86-64-posix: the 64-bit Windows cross compiler in its "posix" thread model
# (GoogleTest needs std::mutex, which GCC 12 has there only through winpthreads, linked
# statically), with binutils and the Windows headers. googletest: its source, built for Windows by the Windows tests.
# wine, wine64: runs the Windows program and its tests (64-bit only). fonts-wine: the
# system fonts a Windows program asks for ("MS Sans Serif", Tahoma). libxrender1, libxrandr2,
# libxi6, libxcursor1, libxfixes3, libxinerama1, libxcomposite1: what wine's X11 driver
# draws, scales and keeps the clipboard through (wine only recommends them). openbox: a
# window manager, without which wine's message box never gets the keyboard.
windows_pkgs=(cmake make g++-mingw-w64-x86-64-posix googletest nlohmann-json3-dev wine wine64 fonts-wine
              libxrender1 libxrandr2 libxi6 libxcursor1 libxfixes3 libxinerama1 libxcomposite1
              openbox xvfb xdotool imagemagick)
# icoutils: icotool makes the program's icon of every size, wrestool reads the built
# program's resources back in its tests. wixl: makes the MSI installer; msitools: msiinfo
# reads it in its tests. xclip, x11-utils (xprop), python3, python3-xlib: the end-to-end
# tests under wine drive the program through the Linux tests' driver.
windows_pkgs+=(icoutils wixl msitools xclip x11-utils python3 python3-xlib)
# Only the fuzzer needs clang (some 260 MB), not the test command.
fuzz_pkgs=(clang libclang-rt-14-dev)

case "${1:-run}" in
  run) pkgs=("${run_pkgs[@]}") ;;
  test) pkgs=("${run_pkgs[@]}" "${test_pkgs[@]}" "${windows_pkgs[@]}") ;;
  windows) pkgs=("${windows_pkgs[@]}") ;;
  fuzz) pkgs=("${run_pkgs[@]}" "${test_pkgs[@]}" "${fuzz_pkgs[@]}") ;;
  *) echo "usage: $0 run|test|windows|fuzz" >&2; exit 2 ;;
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
