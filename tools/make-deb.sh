#!/usr/bin/env bash
# Builds the Debian package from a finished Release build: the VST3 and LV2 bundles in the system
# folders every host scans, the VST3 factory preset files where VST3 hosts look for shared presets,
# ondrel-render and ondrel-snapshot with their manual pages, and the copyright file. Depends is
# computed from the binaries by dpkg-shlibdeps. Prints the package's path.
# usage: make-deb.sh OUTPUT_DIR VERSION VST3_BUNDLE LV2_BUNDLE RENDER SNAPSHOT VST3_PRESET_FOLDER
set -euo pipefail

output_dir=$1 version=$2 vst3=$3 lv2=$4 render=$5 snapshot=$6 vst3_presets=$7
package=ondrel-zivirovudo-effects
# A placeholder until the project names its maintainer; see packaging/copyright for the licence.
maintainer=${ONDREL_PACKAGE_MAINTAINER:-"Ondrel <packages@ondrel.audio>"}
packaging=$(cd "$(dirname "$0")/../packaging" && pwd)
architecture=$(dpkg --print-architecture)
deb="$output_dir/${package}_${version}_${architecture}.deb"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root="$work/root"
doc="$root/usr/share/doc/$package"
private="$root/usr/lib/$package"
mkdir -p "$root/DEBIAN" "$root/usr/bin" "$root/usr/lib/vst3" "$root/usr/lib/lv2" "$root/usr/share/man/man1" \
    "$doc" "$private"

# Bundles whole, so that every picture the build put in their Resources folders goes along.
cp -r "$vst3" "$root/usr/lib/vst3/"
cp -r "$lv2" "$root/usr/lib/lv2/"
# The VST3 documentation's shared preset folder on Linux: /usr/share/vst3/presets/COMPANY/PLUGIN.
preset_folder="$root/usr/share/vst3/presets/Ondrel/Ondrel Zivirovudo Effects"
mkdir -p "$preset_folder"
cp "$vst3_presets"/*.vstpreset "$preset_folder/"
install -m 0755 "$render" "$root/usr/bin/ondrel-render"
# ondrel-snapshot needs the pictures beside its program: the LV2 bundle's, through a link.
install -m 0755 "$snapshot" "$private/ondrel-snapshot"
ln -s "../lv2/$(basename "$lv2")/Resources" "$private/Resources"
install -m 0755 "$packaging/ondrel-snapshot.sh" "$root/usr/bin/ondrel-snapshot"

for page in "$packaging"/man/*.1; do
    gzip -9n < "$page" > "$root/usr/share/man/man1/$(basename "$page").gz"
done
install -m 0644 "$packaging/copyright" "$doc/copyright"
mkdir -p "$root/usr/share/lintian/overrides"
install -m 0644 "$packaging/lintian-overrides" "$root/usr/share/lintian/overrides/$package"
# A date that stays the same between builds of one commit, so that the package does too.
date=$(date -R -u -d "@${SOURCE_DATE_EPOCH:-$(git -C "$packaging" log -1 --format=%ct 2> /dev/null || date +%s)}")
printf '%s (%s) unstable; urgency=medium\n\n  * Built from the project'"'"'s sources.\n\n -- %s  %s\n' \
    "$package" "$version" "$maintainer" "$date" | gzip -9n > "$doc/changelog.gz"

# Policy's modes: programs 0755, everything else 0644, the plug-ins' shared objects included (hosts
# load them, nothing executes them); no symbols in what is shipped.
find "$root" -type d -exec chmod 0755 {} +
find "$root/usr/lib/vst3" "$root/usr/lib/lv2" "$root/usr/share" -type f -exec chmod 0644 {} +
binaries=("$root/usr/bin/ondrel-render" "$private/ondrel-snapshot")
plugins=()
while IFS= read -r -d '' plugin; do plugins+=("$plugin"); done < <(find "$root/usr/lib" -name '*.so' -print0)
strip --strip-unneeded --remove-section=.comment --remove-section=.note "${plugins[@]}"
strip --remove-section=.comment --remove-section=.note "${binaries[@]}"

# dpkg-shlibdeps reads the package's name from a control file in its working folder.
mkdir -p "$work/debian"
printf 'Source: %s\n\nPackage: %s\nArchitecture: any\n' "$package" "$package" > "$work/debian/control"
depends=$(cd "$work" && dpkg-shlibdeps -O "${binaries[@]}" "${plugins[@]}" | sed -n 's/^shlibs:Depends=//p')

cat > "$root/DEBIAN/control" << EOF
Package: $package
Version: $version
Architecture: $architecture
Maintainer: $maintainer
Installed-Size: $(du -sk --exclude=DEBIAN "$root" | cut -f1)
Depends: $depends
Section: sound
Priority: optional
Description: underwater audio effect as VST3 and LV2 plug-ins
 Ondrel Zivirovudo Effects makes any mono or stereo signal sound as if heard
 under water: a swept resonant low-pass "depth" filter, a fed-back "waves"
 resonator with stereo spread, a warm fixed EQ, a hall reverb with pre-delay
 and tone, and console saturation.
 .
 The package installs the VST3 and LV2 plug-ins in the system folders hosts
 scan, ondrel-render, which renders audio files through the effect without a
 host, and ondrel-snapshot, which paints the plug-in's window into a PNG file.
EOF
(cd "$root" && find usr -type f -exec md5sum {} + | LC_ALL=C sort -k2) > "$root/DEBIAN/md5sums"
chmod 0644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"

mkdir -p "$output_dir"
dpkg-deb --root-owner-group -Zxz --build "$root" "$deb" > /dev/null
echo "$deb"
