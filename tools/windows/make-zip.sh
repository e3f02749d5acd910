#!/usr/bin/env bash
# Builds the Windows download from a finished Windows build: the VST3 bundle as the VST3
# documentation lays it out (the DLL in Contents/x86_64-win, the pictures in Contents/Resources), the
# factory .vstpreset files, ondrel-render.exe, the licences and the install note. Prints the zip's path.
# usage: make-zip.sh ZIP VST3_BUNDLE RENDER_EXE VST3_PRESET_FOLDER LICENCE_FOLDER
set -euo pipefail

zip=$1 vst3=$2 render=$3 vst3_presets=$4 licences=$5
source_root=$(cd "$(dirname "$0")/../.." && pwd)
name=$(basename "$zip" .zip)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root="$work/$name"
mkdir -p "$root/VST3 Presets" "$root/Licences"

cp -r "$vst3" "$root/"
cp "$vst3_presets"/*.vstpreset "$root/VST3 Presets/"
cp "$render" "$root/"
x86_64-w64-mingw32-strip --strip-unneeded "$root/$(basename "$vst3")"/Contents/x86_64-win/*.vst3 "$root/$(basename "$render")"
cp "$licences"/*.txt "$root/Licences/"
cp /usr/share/doc/libz-mingw-w64-dev/copyright "$root/Licences/zlib.txt"
# Windows' own editors want CRLF line ends.
sed 's/$/\r/' "$source_root/LICENSE" > "$root/LICENSE.txt"
sed 's/$/\r/' "$source_root/packaging/windows/INSTALL.txt" > "$root/INSTALL.txt"

# A date that stays the same between builds of one commit, so that the zip does too.
epoch=$(git -C "$source_root" log -1 --format=%ct 2> /dev/null || date +%s)
mtime=$(date -u -d "@$epoch" '+%Y-%m-%d %H:%M:%S UTC')
zip=$(realpath -m "$zip")
mkdir -p "$(dirname "$zip")"
rm -f "$zip"
(cd "$work" && find "$name" -type f | LC_ALL=C sort > "$work/files" &&
    cmake -E tar cf "$zip" --format=zip "--mtime=$mtime" --files-from="$work/files")
echo "$zip"
