/*
 * Mirrors a set of starred preset keys in a text file, one key a line. toggle() rereads the file,
 * flips one key and writes the whole set back, sorted and without duplicates.
 */
#include "PresetFavourites.h"

namespace
{
// These prefixes must match the ones PresetCatalogue puts in its keys.
bool isKey(const juce::String& line)
{
    return line.startsWith("factory:") || line.startsWith("user:");
}
} // namespace

PresetFavourites::PresetFavourites(const juce::File& folder) : file(folder.getChildFile(kFileName))
{
    reload();
}

void PresetFavourites::reload()
{
    // Cleared before the checks, so a file that has gone leaves no old stars behind.
    keys.clear();
    if (!file.existsAsFile() || file.getSize() > maxFileBytes)
        return;

    juce::StringArray lines;
    lines.addLines(file.loadFileAsString());
    for (const auto& line : lines)
        if (const auto key = line.trim(); isKey(key))
            keys.insert(key);
}

bool PresetFavourites::toggle(const juce::String& key)
{
    reload();
    // erase() returns how many keys it removed; 0 means the key was not starred.
    if (!keys.erase(key))
        keys.insert(key);
    return write();
}

bool PresetFavourites::write() const
{
    juce::String text;
    for (const auto& key : keys)
        text << key << "\n";

    if (!file.getParentDirectory().createDirectory())
        return false;
    // Through a temporary file, so that an instance reading meanwhile never sees half a list.
    juce::TemporaryFile temporary(file);
    return temporary.getFile().replaceWithText(text, false, false, "\n") &&
           temporary.overwriteTargetFileWithTemporary();
}
