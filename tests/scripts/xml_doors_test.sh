#!/usr/bin/env bash
# Every XML from outside is read by state/GuardedXmlReader: no code of the plug-in or its tools
# hands text to JUCE's own XML parser, which trusts its input.
# usage: xml_doors_test.sh PROJECT_ROOT
set -uo pipefail

root=$1
source "$(dirname "$0")/test-lib.sh"

doors=$(cd "$root" && grep -rnE 'parseXML|XmlDocument|getXmlFromBinary' --include='*.cpp' --include='*.h' \
    plugin state presets midi ui dsp tools)
[ -z "$doors" ] || fail "XML is read past GuardedXmlReader:"$'\n'"$doors"

finish "XML doors"
