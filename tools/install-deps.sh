#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need. As root it runs apt-get;
# otherwise it prints the exact command to run and fails.
set -euo pipefail

packages=(
    build-essential cmake ccache pkg-config git python3 patch
    juce-modules-source juce-tools
    libasound2-dev libjack-jackd2-dev libfreetype-dev libfontconfig1-dev libcurl4-openssl-dev
    libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev libgl-dev libflac-dev libdeflate-dev libexpat1-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    sox jalv jackd2 lilv-utils liblilv-dev xvfb
    # The window checks: jalv's GTK 3 UI embeds the plug-in's X11 window through a suil module, and a
    # screenshot of the plug-in's window (found with xwininfo) goes from xwd through netpbm to PNG.
    libsuil-0-0 xauth x11-apps x11-utils netpbm
    # The LV2 host check clicks in the plug-in's window through the XTest extension.
    libxtst-dev
    # The package check: lintian judges the Debian package `make deb` builds.
    lintian
    # The Windows build: Debian's MinGW-w64 with posix threads and its zlib; dpkg-dev unpacks the
    # source packages of the other libraries it links; Wine runs what it built.
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 libz-mingw-w64-dev dpkg-dev
    wine wine64
)
if [ "${1:-}" = "--with-peers" ]; then
    packages+=(dragonfly-reverb-lv2 calf-plugins)
fi
if [ "${1:-}" = "--with-fuzz" ]; then
    packages+=(clang libclang-rt-14-dev)
fi

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done

[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages. Run:" >&2
    echo "  sudo apt-get install -y ${missing[*]}" >&2
    exit 1
fi

echo "Installing: ${missing[*]}"
# jackd2 asks about realtime priority; the answer does not matter for the tests.
echo "jackd2 jackd/tweak_rt_limits boolean false" | debconf-set-selections
DEBIAN_FRONTEND=noninteractive apt-get update -qq
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
