#!/usr/bin/env bash
# Fetches JUCE 8.0.x as Debian's source package into a cache folder outside the
# work tree and prints the folder to build with. Reuses the cache when present.
# The archive address is read from the machine's own apt sources so that no
# host name is written into the project; the machine's sources are never edited.
# When scripts/juce-patches/ holds patches (each says why it is there), the folder printed is
# a copy of the unpacked tree with them applied, named after their content, so that a change
# of the patches makes a new folder and the pristine tree stays as it came.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

cache="${BRIMVATTER_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/brimvatter}"
mkdir -p "$cache"

find_juce() {
  local d
  for d in "$cache"/juce-8.0.*; do
    case "$d" in *-patched-*) continue ;; esac
    if [ -f "$d/CMakeLists.txt" ] && [ -d "$d/modules/juce_core" ]; then
      echo "$d"; return 0
    fi
  done
  return 1
}

# Prints the folder holding the pristine tree $1 with every patch applied (made once).
patched_juce() {
  local pristine="$1" patches=() key dest tmp p
  shopt -s nullglob
  patches=("$here"/juce-patches/*.patch)
  shopt -u nullglob
  if [ ${#patches[@]} -eq 0 ]; then echo "$pristine"; return 0; fi
  key=$(cat "${patches[@]}" | sha256sum | cut -c1-12)
  dest="$pristine-patched-$key"
  if [ -f "$dest/.brimvatter-patches" ]; then echo "$dest"; return 0; fi
  # Configures of several build folders may run at once: each patches a copy of its own and
  # the first to finish puts it in place.
  tmp=$(mktemp -d "$cache/patching.XXXXXX")
  cp -a "$pristine/." "$tmp/"
  for p in "${patches[@]}"; do
    if ! patch -d "$tmp" -p1 --forward --batch --silent < "$p" >&2; then
      echo "fetch-juce: $(basename "$p") does not apply to $pristine" >&2
      rm -rf "$tmp"
      return 1
    fi
  done
  for p in "${patches[@]}"; do basename "$p"; done > "$tmp/.brimvatter-patches"
  mv -T "$tmp" "$dest" 2>/dev/null || rm -rf "$tmp"
  [ -f "$dest/.brimvatter-patches" ] || { echo "fetch-juce: could not make $dest" >&2; return 1; }
  echo "$dest"
}

if dir=$(find_juce); then patched_juce "$dir"; exit 0; fi

# Archive address: the first Debian (non-security) URI the machine already uses.
archive=""
if [ -d /etc/apt/sources.list.d ]; then
  archive=$(grep -h -E '^\s*URIs:' /etc/apt/sources.list.d/*.sources 2>/dev/null \
              | awk '{print $2}' | grep -v -- '-security' | grep '/debian/\?$' | head -n1 || true)
fi
if [ -z "$archive" ] && [ -f /etc/apt/sources.list ]; then
  archive=$(grep -E '^\s*deb\s' /etc/apt/sources.list | awk '{for(i=2;i<=NF;i++) if ($i ~ /^[a-z]+:\/\//) {print $i; exit}}' \
              | grep -v -- '-security' | head -n1 || true)
fi
if [ -z "$archive" ]; then
  echo "fetch-juce: no Debian archive address found in the machine's apt sources" >&2
  exit 1
fi

command -v dpkg-source >/dev/null || { echo "fetch-juce: dpkg-source missing (install dpkg-dev)" >&2; exit 1; }

apt_dir="$cache/apt"
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$cache/src"
echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $archive trixie main" > "$apt_dir/sources.list"
opts=(-o "Dir::Etc::sourcelist=$apt_dir/sources.list" -o "Dir::Etc::sourceparts=/dev/null"
      -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache")

echo "fetch-juce: downloading JUCE source package into $cache" >&2
apt-get "${opts[@]}" update >&2
( cd "$cache/src" && apt-get "${opts[@]}" source --download-only juce/trixie >&2 )

dsc=$(ls "$cache"/src/juce_8.0.*.dsc 2>/dev/null | sort -V | tail -n1 || true)
if [ -z "$dsc" ]; then
  echo "fetch-juce: the source package found is not JUCE 8.0.x:" >&2
  ls "$cache/src" >&2
  exit 1
fi
ver=$(basename "$dsc" .dsc); ver=${ver#juce_}; ver=${ver%%[-+~]*}; ver=${ver%%.ds*}
dest="$cache/juce-$ver"
rm -rf "$dest.tmp"
dpkg-source -x "$dsc" "$dest.tmp" >&2
mv "$dest.tmp" "$dest"
dir=$(find_juce) || { echo "fetch-juce: unpacked tree at $dest has no JUCE CMake project" >&2; exit 1; }
patched_juce "$dir"
