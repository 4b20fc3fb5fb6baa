#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, if any are missing.
# With --web, also what the wasm preset and the browser's edition need: emscripten, apt's source
# entries, from which scripts/build-wasm-deps.sh builds the C libraries for wasm, and Chromium
# with its driver and Firefox for the page's tests. With --cross, all that and what the aarch64
# preset needs: the cross compiler, the emulator, GoogleTest's sources and the target's libraries
# (Debian's arm64 packages, installed beside the host's).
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
    poppler-utils python3
    nettle-dev libxlsxwriter-dev libzip-dev libexpat1-dev zlib1g-dev
)

cross_architecture=""
needs_sources=""
case "${1:-}" in
--cross)
    cross_architecture=arm64
    packages+=(g++-aarch64-linux-gnu qemu-user googletest)
    for p in nettle-dev libxlsxwriter-dev libzip-dev libexpat1-dev zlib1g-dev libbenchmark-dev; do
        packages+=("$p:$cross_architecture")
    done
    ;&
--web)
    # The browser's edition: emscripten with the C libraries' sources, and the two browsers its
    # tests run the page in (Chromium with its driver; Firefox, driven through its own protocol).
    packages+=(emscripten nodejs chromium chromium-driver python3-selenium firefox-esr)
    needs_sources=yes
    ;;
esac

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed"; then
        missing+=("$p")
    fi
done

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive

# apt-get source needs a deb-src entry; Debian's image has only the binary ones.
source_entries=/etc/apt/sources.list.d/debian-src.sources
needs_update=""
if [ -n "$needs_sources" ] && ! grep -rqs "^Types:.*deb-src\|^deb-src " \
        /etc/apt/sources.list /etc/apt/sources.list.d/; then
    printf '%s\n' "Types: deb-src" "URIs: http://deb.debian.org/debian" \
        "Suites: bookworm bookworm-updates" "Components: main" \
        "Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg" |
        $sudo tee "$source_entries" >/dev/null
    needs_update=yes
fi
if [ ${#missing[@]} -eq 0 ]; then
    [ -n "$needs_update" ] && $sudo apt-get update -qq
    exit 0
fi

echo "Installing: ${missing[*]}"
if [ -n "$cross_architecture" ]; then
    $sudo dpkg --add-architecture "$cross_architecture"
fi
$sudo apt-get update -qq
# No recommends: they pull in the GTK platform theme, whose native dialogs differ between desktops.
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
