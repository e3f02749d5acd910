/*
 * Decides whether one catalogue entry passes the browser's filter, and counts the entries that do
 * by running the same test over a list, so the two agree.
 */
#include "PresetFilter.h"

#include <algorithm>

namespace
{
template <typename Group>
bool allows(const std::optional<Group>& wanted, Group group)
{
    // An empty optional means no group was picked for that aspect, so it narrows nothing.
    return !wanted.has_value() || *wanted == group;
}
} // namespace

bool PresetFilter::matches(const PresetCatalogue::Entry& entry, const PresetFavourites& favourites) const
{
    const auto& character = entry.character;
    // Blank or space-only search text trims to an empty string, which every name contains.
    return entry.name.containsIgnoreCase(text.trim()) && allows(depth, character.depth) &&
           allows(space, character.space) && allows(motion, character.motion) &&
           (!favouritesOnly || favourites.contains(entry.favouriteKey));
}

int PresetFilter::count(const std::vector<PresetCatalogue::Entry>& entries,
                        const PresetFavourites& favourites) const
{
    return static_cast<int>(std::count_if(entries.begin(), entries.end(),
                                          [&](const auto& entry) { return matches(entry, favourites); }));
}
