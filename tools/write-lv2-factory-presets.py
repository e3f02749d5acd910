#!/usr/bin/env python3
"""Describes the factory presets to LV2 hosts: writes presets.ttl into the bundle and declares each
preset in its manifest.ttl, so that a host's preset menu (jalv, Ardour, Carla) lists them.

The labels are the names the plug-in's window lists, one a line, as LIST_COMMAND prints them
(ondrel-render --list-presets): the plug-in's own code names the presets, so that a host's menu and
the window can never disagree. A preset holds no values of its own: it asks the plug-in for program
N (1 for the window's first preset), and the plug-in loads factory preset N from its embedded bank as
the taskbar does. So the bundle can never disagree with the bank, and applying a preset keeps the
user's MIDI bindings. The presets' URIs are numbered the same way and must stay as they are: hosts
store them in their sessions.

The build regenerates manifest.ttl before every run, so the file this appends to is always JUCE's.

usage: write-lv2-factory-presets.py BUNDLE_DIR PLUGIN_URI LIST_COMMAND...
"""
import os
import subprocess
import sys

PRESETS_FILE = "presets.ttl"
PROGRAM_KEY = ":Program"  # JUCE's LV2 state key for a program number


def factory_labels(list_command):
    """The window's preset names, in the window's order."""
    listed = subprocess.run(list_command, check=True, stdout=subprocess.PIPE).stdout
    # One name a line, each ended by a line feed: only those end a name.
    labels = listed.decode("utf-8").split("\n")[:-1]
    if any(not label.strip() for label in labels):
        sys.exit("%s: listed a preset without a name" % " ".join(list_command))
    return labels


def turtle_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def preset_uri(plugin_uri, number):
    return "<%s:factory%03d>" % (plugin_uri, number)


def main(bundle, plugin_uri, list_command):
    labels = factory_labels(list_command)
    if not labels:
        sys.exit("%s: listed no factory presets" % " ".join(list_command))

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
    if len(sys.argv) < 4:
        sys.exit(__doc__.strip().splitlines()[-1])
    main(sys.argv[1], sys.argv[2], sys.argv[3:])
