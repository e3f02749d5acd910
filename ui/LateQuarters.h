#pragma once

#include "FilmstripImageSet.h"

#include <functional>
#include <mutex>

/**
    The quarter strips a picture set was made without, each decoded once, by whichever thread first
    asks for it: a window's paint that needs one now, or a thread decoding the rest ahead of need.

    Shared by the copies of the set (FilmstripImageSet::lateQuarters) and by the decoder that made it,
    and it holds the pictures it decodes. It starts no thread of its own.
*/
class LateQuarters
{
public:
    /** Decodes one picture file: a null image when it cannot, and it never throws. */
    using Decode = std::function<juce::Image(const juce::File& file)>;

    explicit LateQuarters(Decode decodeFile);

    /** Leaves quarter `quarter` of `control` to be decoded from `file` when first asked for. Only
        while the set is being made. */
    void add(int control, int quarter, const juce::File& file);

    /** The quarter, decoded now unless a thread did before; null when it is not one of these. Any
        thread. */
    const juce::Image* find(int control, int quarter);

private:
    struct Slot
    {
        juce::File file; // empty when the quarter was decoded with the set
        juce::Image image;
        std::once_flag decoded;
    };

    Slot& slotOf(int control, int quarter) { return slots[(size_t)control][(size_t)quarter]; }

    const Decode decode;
    std::array<std::array<Slot, FilmstripImageSet::numQuarters>, FilmstripImageSet::numControls> slots;
};
