#pragma once

#include "PresetCatalogue.h"
#include "PresetFavourites.h"

#include <optional>

/**
    Which presets the browser lists: those whose name holds the search text (in any letter case,
    anywhere in the name), narrowed by the groups the user picked, at most one per aspect, and by
    the favourites when asked. All of these must hold at once.
*/
struct PresetFilter
{
    juce::String text;
    bool favouritesOnly = false;
    std::optional<PresetCharacter::Depth> depth;
    std::optional<PresetCharacter::Space> space;
    std::optional<PresetCharacter::Motion> motion;

    bool matches(const PresetCatalogue::Entry& entry, const PresetFavourites& favourites) const;

    /** How many of `entries` match. */
    int count(const std::vector<PresetCatalogue::Entry>& entries, const PresetFavourites& favourites) const;
};
