#!/usr/bin/env bash
# Builds the C libraries the Windows build links (PNG, JPEG, libdeflate, FLAC, expat) as static
# MinGW-w64 libraries, from Debian's own source packages: apt-get source checks each one against the
# archive's signed index. A private deb-src list keeps the system's apt setup as it is.
#
# Everything lands in one prefix under the cache folder; each library is built once per Debian
# version and skipped while its stamp is there.
# usage: build-mingw-deps.sh [CACHE_FOLDER]   (default ~/.cache/ondrel-mingw; prints the prefix)
set -euo pipefail

cache=${1:-${XDG_CACHE_HOME:-$HOME/.cache}/ondrel-mingw}
host=x86_64-w64-mingw32
prefix=$cache/$host
jobs=${JOBS:-6}
mkdir -p "$prefix" "$cache/stamps" "$cache/apt/lists/partial" "$cache/apt/cache/archives/partial"

keyring=/usr/share/keyrings/debian-archive-keyring.gpg
cat >"$cache/apt/sources.list" <<EOF
deb-src [signed-by=$keyring] http://deb.debian.org/debian bookworm main
deb-src [signed-by=$keyring] http://deb.debian.org/debian bookworm-updates main
deb-src [signed-by=$keyring] http://deb.debian.org/debian-security bookworm-security main
EOF
apt_options=(-o "Dir::Etc::SourceList=$cache/apt/sources.list" -o "Dir::Etc::SourceParts=$cache/apt/none"
    -o "Dir::State::Lists=$cache/apt/lists" -o "Dir::Cache=$cache/apt/cache" -o "APT::Sandbox::User=root")
lists_updated=false

log() { echo "mingw deps: $*" >&2; }

update_lists_once() {
    if ! $lists_updated; then
        # Offline, the lists of the last run still name the versions built then.
        apt-get "${apt_options[@]}" -qq update >&2 || log "cannot refresh the source lists; using the last ones"
        lists_updated=true
    fi
}

# The version apt-get source would fetch, read from the .dsc it names.
source_version() {
    update_lists_once
    apt-get "${apt_options[@]}" source --print-uris "$1" 2>/dev/null |
        sed -n "s/^'[^']*' $1_\([^ ]*\)\.dsc .*/\1/p" | head -n 1
}

# Unpacks the source package into a fresh folder and prints the path of its tree.
fetch_source() {
    local package=$1 folder=$cache/src/$1
    rm -rf "$folder"
    mkdir -p "$folder"
    (cd "$folder" && apt-get "${apt_options[@]}" -qq source "$package" >&2)
    find "$folder" -mindepth 1 -maxdepth 1 -type d | head -n 1
}

cmake_configure() {
    local source=$1
    shift
    cmake -S "$source" -B "$source/mingw-build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_INSTALL_LIBDIR="$prefix/lib" \
        -DCMAKE_POSITION_INDEPENDENT_CODE=ON "$@" >&2
}

cmake_build_and_install() {
    cmake --build "$1/mingw-build" -j"$jobs" >&2
    cmake --install "$1/mingw-build" >&2
}

cmake_cross() {
    cmake_configure "$@"
    cmake_build_and_install "$1"
}

build_libpng1.6() {
    cmake_cross "$1" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
        -DZLIB_ROOT=/usr/$host -DSKIP_INSTALL_PROGRAMS=ON -DSKIP_INSTALL_FILES=OFF
}

build_libjpeg-turbo() {
    # Without NASM: the pictures are PNGs, JPEG decoding is never on a hot path.
    cmake_cross "$1" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF \
        -DREQUIRE_SIMD=OFF
    # JUCE's JPEG loader defines JPEG_INTERNALS, which reads jpegint.h, and declares its own Windows
    # types, which must not hide jconfig.h's boolean.
    cp "$1/jpegint.h" "$prefix/include/"
    sed -i 's|^#ifndef __RPCNDR_H__.*|#if 1|' "$prefix/include/jconfig.h"
}

build_libdeflate() {
    if [ -f "$1/CMakeLists.txt" ]; then
        cmake_cross "$1" -DLIBDEFLATE_BUILD_SHARED_LIB=OFF -DLIBDEFLATE_BUILD_GZIP=OFF
        return
    fi
    # The Makefile names a MinGW static library as MSVC's would; the linker looks for lib*.a.
    make -C "$1" -j"$jobs" CC=$host-gcc AR=$host-ar STATIC_LIB_SUFFIX=.a libdeflate.a >&2
    install -m 644 "$1/libdeflate.a" "$prefix/lib/"
    install -m 644 "$1/libdeflate.h" "$prefix/include/"
    local version
    version=$(sed -n 's/^#define LIBDEFLATE_VERSION_STRING[[:space:]]*"\(.*\)"/\1/p' "$1/libdeflate.h")
    mkdir -p "$prefix/lib/pkgconfig"
    printf 'prefix=%s\nName: libdeflate\nDescription: DEFLATE compression\nVersion: %s\nLibs: -L${prefix}/lib -ldeflate\nCflags: -I${prefix}/include\n' \
        "$prefix" "$version" >"$prefix/lib/pkgconfig/libdeflate.pc"
}

build_flac() {
    cmake_cross "$1" -DBUILD_SHARED_LIBS=OFF -DWITH_OGG=OFF -DBUILD_CXXLIBS=OFF -DBUILD_PROGRAMS=OFF \
        -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF -DBUILD_DOCS=OFF -DINSTALL_MANPAGES=OFF -DWITH_STACK_PROTECTOR=OFF
}

build_expat() {
    local source=$1/expat
    cmake_configure "$source" -DEXPAT_SHARED_LIBS=OFF -DEXPAT_BUILD_TOOLS=OFF -DEXPAT_BUILD_EXAMPLES=OFF \
        -DEXPAT_BUILD_TESTS=OFF -DEXPAT_BUILD_DOCS=OFF -DEXPAT_BUILD_FUZZERS=OFF
    # Debian builds expat with its configure script, which defines these to 1, and Debian's patches
    # test them with "== 1"; the CMake build defines them empty.
    sed -i -e 's/^#define XML_DTD$/#define XML_DTD 1/' -e 's/^#define XML_NS$/#define XML_NS 1/' \
        "$source/mingw-build/expat_config.h"
    cmake_build_and_install "$source"
}

toolchain=$(cd "$(dirname "$0")/../.." && pwd)/cmake/MingwToolchain.cmake

# zlib first: libpng finds it in the MinGW sysroot (libz-mingw-w64-dev).
for package in libpng1.6 libjpeg-turbo libdeflate flac expat; do
    version=$(source_version "$package")
    [ -n "$version" ] || { log "no source package $package in Debian's archive"; exit 1; }
    stamp=$cache/stamps/${package}_$version
    if [ -f "$stamp" ]; then
        log "$package $version: cached"
        continue
    fi
    log "$package $version: building"
    tree=$(fetch_source "$package")
    "build_$package" "$tree"
    # The Windows download carries each library's licence, as their BSD-style terms ask.
    install -D -m 644 "$tree/debian/copyright" "$prefix/share/licences/$package.txt"
    rm -f "$cache/stamps/${package}"_*
    touch "$stamp"
    rm -rf "$cache/src/$package"
done
echo "$prefix"
