#pragma once

#include <juce_core/juce_core.h>

#include <set>

/**
    The presets the user starred, kept in a small text file in the user preset folder, one preset
    key (see PresetCatalogue::Entry::favouriteKey) a line. Every instance in every host reads and
    writes the same file, and it stays when the plug-in is reinstalled.

    The file is outside input: a line that is not a key is ignored, and a file too large to be one
    the plug-in wrote is not read. Each change reads the file again before writing it, so that
    stars set meanwhile by another instance are kept.

    Message thread only.
*/
class PresetFavourites
{
public:
    static constexpr const char* kFileName = "Favourites.txt";
    /** Far more than the stars of every preset a user could have. */
    static constexpr juce::int64 maxFileBytes = 256 * 1024;

    /** Reads the favourites kept in `folder`; none when there is no file yet. */
    explicit PresetFavourites(const juce::File& folder);

    /** Reads the file again, as another instance may have changed it. */
    void reload();

    bool contains(const juce::String& key) const { return keys.count(key) > 0; }

    /** Stars or unstars `key` and writes the file (the folder is made if need be). Returns false
        when the file could not be written; the change is then kept for this session only. */
    bool toggle(const juce::String& key);

    juce::File getFile() const { return file; }

private:
    bool write() const;

    juce::File file;
    std::set<juce::String> keys;
};
