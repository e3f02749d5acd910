#!/usr/bin/env python3
"""Describes the factory presets to LV2 hosts: writes presets.ttl into the bundle and declares each
preset in its manifest.ttl, so that a host's preset menu (jalv, Ardour, Carla) lists them.

The presets are read from the bank index the plug-in embeds (resources/presets.json), numbered by
position as the plug-in's taskbar numbers them ("001 - Abyssal Drift"). A preset holds no values of
its own: it asks the plug-in for program N (1 for the bank's first preset), and the plug-in loads
factory preset N from its embedded bank as the taskbar does. So the bundle can never disagree with
the bank, and applying a preset keeps the user's MIDI bindings.

The build regenerates manifest.ttl before every run, so the file this appends to is always JUCE's.

usage: write-lv2-factory-presets.py BUNDLE_DIR PRESETS_JSON PLUGIN_URI
"""
import json
import os
import sys

PRESETS_FILE = "presets.ttl"
PROGRAM_KEY = ":Program"  # JUCE's LV2 state key for a program number


def factory_labels(index_path):
    """The bank's labels, numbered by position; the plug-in skips entries without a name or file."""
    with open(index_path, encoding="utf-8") as f:
        entries = json.load(f)
    names = [str(e.get("name", "")).strip() for e in entries if str(e.get("filename", "")).strip()]
    return ["%03d - %s" % (number, name) for number, name in enumerate(filter(None, names), start=1)]


def turtle_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def preset_uri(plugin_uri, number):
    return "<%s:factory%03d>" % (plugin_uri, number)


def main(bundle, index_path, plugin_uri):
    labels = factory_labels(index_path)
    if not labels:
        sys.exit("%s: no factory presets found" % index_path)

    head = ("@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
            "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
            "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
            "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
            "@prefix xsd:   <http://www.w3.org/2001/XMLSchema#> .\n\n")
    with open(os.path.join(bundle, PRESETS_FILE), "w", encoding="utf-8") as f:
        f.write(head)
        for number, label in enumerate(labels, start=1):
            f.write("%s\n\ta pset:Preset ;\n\tlv2:appliesTo <%s> ;\n\trdfs:label %s ;\n"
                    "\tstate:state [ <%s%s> \"%d\"^^xsd:int ] .\n\n"
                    % (preset_uri(plugin_uri, number), plugin_uri, turtle_string(label), plugin_uri,
                       PROGRAM_KEY, number))

    with open(os.path.join(bundle, "manifest.ttl"), "a", encoding="utf-8") as f:
        for number in range(1, len(labels) + 1):
            f.write("\n%s\n\ta pset:Preset ;\n\tlv2:appliesTo <%s> ;\n\trdfs:seeAlso <%s> .\n"
                    % (preset_uri(plugin_uri, number), plugin_uri, PRESETS_FILE))


if __name__ == "__main__":
    main(*sys.argv[1:4])
