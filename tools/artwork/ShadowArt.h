#pragma once

#include "FilmstripImageSet.h"
#include "ControlTable.h"

/**
    Draws one frame of a shadow strip: a soft dark pool under the control's thumb, which follows
    the thumb from frame to frame. The editor stretches the small cells over the shadow's large
    design rectangle, so the shadow is all gradient and survives the enlargement.
*/
class ShadowArt
{
public:
    /** Draws the shadow of `control` at frame `frame` into `cell`, which covers `shadow`'s bounds. */
    static void paintFrame(juce::Image& cell, const FilmstripImageSet::ShadowStripSpec& shadow,
                           const SliderSpec& control, int frame);
};
