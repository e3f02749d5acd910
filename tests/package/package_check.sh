#!/usr/bin/env bash
# Builds the Debian package, unpacks it into a scratch root and checks it as a user would have it
# installed: its files and their modes, the version, the manual pages, both plug-ins loaded from the
# system folders by hosts, the LV2's window showing its pictures, and lintian without errors.
# Skipped (exit 77) where dpkg-deb is missing. Needs an X display: the test runs it under xvfb-run.
# usage: package_check.sh VERSION VST3_BUNDLE LV2_BUNDLE RENDER SNAPSHOT VST3_PRESET_FOLDER HOST_CHECK
#                         LV2_ACTIVATE_CHECK DEMO_SOUND LV2_URI
set -uo pipefail

version=$1 vst3=$(realpath "$2") lv2=$(realpath "$3") render=$4 snapshot=$5 vst3_presets=$6 host_check=$7
activate_check=$8 demo_sound=$9 uri=${10}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../scripts/test-lib.sh"

command -v dpkg-deb > /dev/null || { echo "SKIPPED: dpkg-deb is missing, so no package can be built"; exit 77; }

# The plug-ins create a user preset folder in the documents folder; and ~/.lv2 must not count.
export HOME="$work/home"
mkdir -p "$HOME"

deb=$("$here/../../tools/make-deb.sh" "$work/out" "$version" "$vst3" "$lv2" "$render" "$snapshot" "$vst3_presets") || {
    echo "FAIL: the package could not be built"
    exit 1
}
echo "built $(basename "$deb")"
dpkg-deb -c "$deb"
root="$work/root"
dpkg-deb -x "$deb" "$root"
vst3_bundle="usr/lib/vst3/$(basename "$vst3")"
lv2_bundle="usr/lib/lv2/$(basename "$lv2")"

# The 250 factory presets where VST3 hosts look for shared presets.
presets="$root/usr/share/vst3/presets/Ondrel/Ondrel Zivirovudo Effects"
[ "$(find "$presets" -name '*.vstpreset' | wc -l)" -eq 250 ] || fail "the package holds no 250 VST3 factory presets"
[ -f "$presets/001 - Abyssal Drift.vstpreset" ] || fail "the VST3 presets are not named after the factory presets"

# Control fields: the project's version, and dependencies found in the binaries.
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package's version is not the project's $version"
dpkg-deb -f "$deb" Depends | grep -q "libc6" || fail "Depends does not list the libraries the binaries need"
dpkg-deb -f "$deb" Depends | grep -q "libdeflate0" || fail "Depends does not list libdeflate, which decodes the pictures"

# The bundles arrive whole, the pictures included: the same files as the build's.
same_files() { diff <(cd "$1" && find . | LC_ALL=C sort) <(cd "$2" && find . | LC_ALL=C sort); }
same_files "$vst3" "$root/$vst3_bundle" || fail "the installed VST3 bundle's files differ from the build's"
same_files "$lv2" "$root/$lv2_bundle" || fail "the installed LV2 bundle's files differ from the build's"

# Owner root; programs 0755, other files 0644, folders 0755; the only link is the snapshot's pictures.
while read -r mode owner _ _ _ path; do
    path=${path#./} target=""
    [[ $path == *" -> "* ]] && target=${path#* -> } path=${path%% -> *}
    [ "$owner" = root/root ] || fail "$path is owned by $owner"
    case "$mode" in
        d*) expected=drwxr-xr-x ;;
        l*) expected=lrwxrwxrwx
            [ "$path" = "usr/lib/ondrel-zivirovudo-effects/Resources" ] || fail "unexpected link $path -> $target" ;;
        *) case "$path" in
               usr/bin/* | usr/lib/ondrel-zivirovudo-effects/ondrel-snapshot) expected=-rwxr-xr-x ;;
               *) expected=-rw-r--r-- ;;
           esac ;;
    esac
    [ "$mode" = "$expected" ] || fail "$path has mode $mode, expected $expected"
done < <(dpkg-deb -c "$deb")
for file in usr/bin/ondrel-render usr/bin/ondrel-snapshot usr/lib/ondrel-zivirovudo-effects/ondrel-snapshot \
    usr/share/man/man1/ondrel-render.1.gz usr/share/man/man1/ondrel-snapshot.1.gz \
    usr/share/doc/ondrel-zivirovudo-effects/copyright usr/share/doc/ondrel-zivirovudo-effects/changelog.gz \
    "$lv2_bundle/manifest.ttl" "$lv2_bundle/Resources/Ondrel_Base.png" "$vst3_bundle/Contents/Resources/Ondrel_Base.png"; do
    [ -e "$root/$file" ] || fail "the package lacks $file"
done
# expat is inside the binaries, hidden: no run-time dependency, no symbol a host's own expat could meet.
dpkg-deb -f "$deb" Depends | grep -q "libexpat" && fail "Depends lists libexpat, which is linked in statically"
while IFS= read -r -d '' binary; do
    nm -D --defined-only "$binary" | grep -q " XML_" && fail "$binary exports expat's symbols"
done < <(find "$root/usr/lib" "$root/usr/bin" -type f \( -name '*.so' -o -perm -u+x \) -print0)
grep -q "Expat maintainers" "$root/usr/share/doc/ondrel-zivirovudo-effects/copyright" ||
    fail "the copyright file does not carry expat's licence"
grep -q "SIL Open Font License\|SIL OPEN FONT LICENSE" "$root/usr/share/doc/ondrel-zivirovudo-effects/copyright" ||
    fail "the copyright file does not carry the font's licence"

# The installed tools: their version, and a manual page that covers every option of their --help.
for tool in ondrel-render ondrel-snapshot; do
    [ "$("$root/usr/bin/$tool" --version)" = "$tool $version" ] || fail "installed $tool --version is not $version"
    page=$(zcat "$root/usr/share/man/man1/$tool.1.gz" | sed 's/\\-/-/g')
    for option in $("$root/usr/bin/$tool" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
        grep -q -- "$option" <<< "$page" || fail "the manual page of $tool does not describe $option"
    done
done

# The installed ondrel-snapshot finds the pictures: it paints what the build's own one paints.
"$root/usr/bin/ondrel-snapshot" "$work/installed.png" || fail "the installed ondrel-snapshot failed"
"$snapshot" "$work/built.png" || fail "the build's ondrel-snapshot failed"
cmp -s "$work/installed.png" "$work/built.png" ||
    fail "the installed ondrel-snapshot paints a different window than the build's: pictures not found?"

# The LV2 from the system folder: lilv lists it, and our lilv host plays it as ondrel-render renders.
LV2_PATH="$root/usr/lib/lv2" lv2ls | grep -qx "$uri" || fail "lv2ls does not list $uri from the installed LV2 folder"
"$here/../host/lv2_activate_check.sh" "$activate_check" "$root/usr/bin/ondrel-render" "$demo_sound" \
    "$root/$lv2_bundle" "$uri" || fail "the installed LV2 did not play as the installed ondrel-render renders"

# The VST3 from the system folder, through JUCE's hosting.
"$demo_sound" "$work/in.wav"
"$root/usr/bin/ondrel-render" --block 512 "$work/in.wav" "$work/reference.wav"
"$host_check" --format VST3 --plugin "$root/$vst3_bundle" --input "$work/in.wav" --reference "$work/reference.wav" ||
    fail "the installed VST3 did not play as the installed ondrel-render renders"

# The installed LV2's window in a real host shows its pictures, not a blank.
"$here/../host/jalv_window.sh" "$root/$lv2_bundle" "$uri" "$work/installed-window.png" ||
    fail "the installed LV2's window did not show its pictures"

# lintian: no errors; its other findings are listed.
if command -v lintian > /dev/null; then
    lintian --tag-display-limit 0 --info "$deb" > "$work/lintian.txt" 2>&1
    echo "lintian:"
    cat "$work/lintian.txt"
    ! grep -q "^E: " "$work/lintian.txt" || fail "lintian reports errors"
else
    fail "lintian is missing (tools/install-deps.sh installs it)"
fi

finish "package"
