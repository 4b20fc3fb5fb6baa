#!/usr/bin/env bash
# Builds the C libraries that reading and checking journals link (zlib, expat, nettle, libzip,
# libxlsxwriter) for WebAssembly with emscripten, from Debian's own sources of the versions the
# host has, into one prefix: build-wasm-deps/prefix (or the folder given). Debian has no wasm
# packages of them. A library already in the prefix is not built again.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(realpath -m "${1:-build-wasm-deps}")"
prefix="$root/prefix"
sources="$root/sources"
mkdir -p "$prefix" "$sources"
export NODE_PATH=/usr/share/nodejs
jobs="$(nproc)"

# Unpacks Debian's source package of the library (with Debian's patches) into sources/, once.
unpack() {
    local package="$1"
    local folder
    folder="$(find "$sources" -maxdepth 1 -mindepth 1 -type d -name "$package-*" | head -n 1)"
    if [ -z "$folder" ]; then
        (cd "$sources" && apt-get source -qq "$package" >/dev/null 2>&1)
        folder="$(find "$sources" -maxdepth 1 -mindepth 1 -type d -name "$package-*" | head -n 1)"
    fi
    [ -n "$folder" ] || { echo "no Debian sources of $package (is deb-src in apt's sources?)" >&2; exit 1; }
    echo "$folder"
}

# Configures a CMake project for wasm, its libraries static, to be installed into the prefix.
cmake_configure() {
    local folder="$1"
    shift
    rm -rf "$folder/build-wasm"
    emcmake cmake -S "$folder" -B "$folder/build-wasm" -G Ninja -Wno-dev \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" >/dev/null
}

cmake_install() {
    cmake --build "$1/build-wasm" -j "$jobs" >/dev/null
    cmake --install "$1/build-wasm" >/dev/null
}

built() { [ -f "$prefix/lib/$1" ]; }

if ! built libz.a; then
    echo "zlib for wasm"
    folder="$(unpack zlib)"
    (cd "$folder" && emconfigure ./configure --static --prefix="$prefix" >/dev/null &&
        emmake make -j "$jobs" libz.a >/dev/null && emmake make install >/dev/null)
fi

if ! built libexpat.a; then
    echo "expat for wasm"
    folder="$(unpack expat)"
    cmake_configure "$folder/expat" -DEXPAT_SHARED_LIBS=OFF -DEXPAT_BUILD_TOOLS=OFF \
        -DEXPAT_BUILD_EXAMPLES=OFF -DEXPAT_BUILD_TESTS=OFF -DEXPAT_BUILD_DOCS=OFF
    # Debian's patches test "#if XML_DTD == 1", as its own (autotools) configuration defines it;
    # CMake's defines the switches empty.
    sed -i 's/^#define \(XML_[A-Z_]*\) *$/#define \1 1/' "$folder/expat/build-wasm/expat_config.h"
    cmake_install "$folder/expat"
fi

if ! built libnettle.a; then
    echo "nettle for wasm"
    folder="$(unpack nettle)"
    # Only the hashes are used: no public-key part (it would need GMP), no assembler.
    # Debian's patch leaves aclocal.m4 newer than config.h.in, which needs no regenerating.
    touch "$folder/stamp-h.in" "$folder/config.h.in"
    (cd "$folder" && emconfigure ./configure --host=wasm32-unknown-emscripten --prefix="$prefix" \
        --libdir="$prefix/lib" --disable-shared --disable-public-key --disable-assembler \
        --disable-documentation --disable-openssl --disable-fat >/dev/null &&
        emmake make -j "$jobs" libnettle.a >/dev/null &&
        emmake make install-headers install-static install-pkgconfig >/dev/null)
fi

if ! built libzip.a; then
    echo "libzip for wasm"
    folder="$(unpack libzip)"
    # CMake's type-size checks read garbage from wasm objects here: give the two libzip uses.
    cmake_configure "$folder" -DHAVE_SIZEOF_OFF_T=TRUE -DSIZEOF_OFF_T=8 \
        -DHAVE_SIZEOF_SIZE_T=TRUE -DSIZEOF_SIZE_T=4 -DENABLE_COMMONCRYPTO=OFF -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF \
        -DENABLE_OPENSSL=OFF -DENABLE_WINDOWS_CRYPTO=OFF -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF \
        -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF
    cmake_install "$folder"
fi

if ! built libxlsxwriter.a; then
    echo "libxlsxwriter for wasm"
    folder="$(unpack libxlsxwriter)"
    cmake_configure "$folder" -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF -DUSE_SYSTEM_MINIZIP=OFF
    cmake_install "$folder"
fi

# Boost is used for its headers only, the same for every target: the host's serve.
mkdir -p "$prefix/include"
ln -sfn /usr/include/boost "$prefix/include/boost"
