#!/usr/bin/env bash
# Installs what building and testing Ambrel needs on Debian 12. Idempotent and quiet when all is present.
set -euo pipefail

packages=(
  cmake g++ pkg-config juce-modules-source
  libasound2-dev libjack-jackd2-dev libfreetype-dev libfontconfig1-dev
  libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev
  libcurl4-openssl-dev libflac-dev libvorbis-dev libogg-dev libmpg123-dev libpng-dev libjpeg-dev zlib1g-dev
  libmp3lame-dev libssl-dev libglib2.0-dev libxtst-dev
  libgtest-dev libbenchmark-dev xvfb xauth fonts-dejavu-core curl libarchive-tools python3 ccache
  hydrogen-data ca-certificates
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
echo "Installing: ${missing[*]}"
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
