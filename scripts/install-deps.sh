#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, if any are missing.
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-translations-l10n libjpeg62-turbo-dev
    libgtest-dev libgmock-dev libbenchmark-dev libboost-dev
    qt6-charts-dev libqt6opengl6-dev qt6-svg-dev
    xvfb xauth xdotool xclip x11-utils imagemagick desktop-file-utils libxml2-utils
    dpkg-dev lintian appstream
    libreoffice-calc-nogui
    fonts-liberation fonts-dejavu-core
    poppler-utils
    nettle-dev libxlsxwriter-dev libzip-dev libexpat1-dev zlib1g-dev
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
# No recommends: they pull in the GTK platform theme, whose native dialogs differ between desktops.
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
