#!/usr/bin/env bash
# Installs what building and testing Brimvatter needs on a Debian machine and
# fetches JUCE into the cache. The editor tests paint on a virtual display (xvfb, xauth; the
# Standalone's smoke run finds its window with x11-utils' xwininfo and xprop and xdotool, under
# the openbox window manager, with and without a tint2 panel)
# and ask for the DejaVu typefaces by name; the letters DejaVu lacks (other scripts, emoji) come
# from whichever typeface of the machine has them, and the tests of that draw with a small CJK
# typeface (fonts-wqy-microhei) and a monochrome emoji one (fonts-symbola), about 3 MB together.
# The host test that types into the editor drives the
# X server through XTEST (libxtst-dev); the format check runs clang-format. Safe to run
# again: it only installs what is missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

pkgs=(build-essential cmake ninja-build pkg-config dpkg-dev ccache
      libasound2-dev libfreetype-dev libfontconfig1-dev libx11-dev libxrandr-dev
      libxinerama-dev libxcursor-dev libxext-dev libxcomposite-dev libxtst-dev
      libflac-dev libvorbis-dev libogg-dev libpng-dev libjpeg-dev zlib1g-dev
      libgtest-dev libgmock-dev libbenchmark-dev
      xvfb xauth x11-utils xdotool openbox tint2 fonts-dejavu-core fonts-dejavu-extra
      fonts-wqy-microhei fonts-symbola clang-format)

missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  echo "install-deps: installing ${missing[*]}"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

"$here/fetch-juce.sh" >/dev/null
