#pragma once

#include "SharedImageSet.h"

/**
    Stand-in pictures for the editor: every frame and shadow cell looks different, with transparency
    where the artwork has it, each image sized as its design rectangle times a scale. Each state of
    the compare bar is a solid colour whose red is 40 + 25 x the state's index.
*/
struct SyntheticImages
{
    float background = 0.1f; // of the 1920 x 1080 design
    float glow = 0.1f;       // of the glow rectangle
    float controls = 0.1f;   // of each control's rectangle, per cell
    float shadows = 0.02f;   // of each shadow's rectangle, per cell

    /** Sizes like the real artwork's, for timing. */
    static SyntheticImages realistic() { return {1.0f, 0.25f, 0.6f, 0.1f}; }

    /** Replaces every image of `images`. */
    void fill(FilmstripImageSet& images) const;

    /** A new set of these pictures, as an editor holds one. */
    SharedImageSet::Handle shared() const;
};
