#!/usr/bin/env bash
# Installs the Debian packages Pixlorn needs to build, test and run; does nothing when all are present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-serialport-dev libqt6serialport6 qt6-qpa-plugins
  libgl-dev libxkbcommon-dev zlib1g-dev libgif-dev
  libbenchmark-dev
  xvfb xauth xdotool imagemagick socat fonts-dejavu-core fonts-liberation2
  python3-pyatspi at-spi2-core
  gcc-avr avr-libc binutils-avr
  clang libclang-rt-14-dev clang-format
  desktop-file-utils appstream shared-mime-info xdg-utils dpkg-dev bash-completion
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
