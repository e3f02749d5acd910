#pragma once

#include "ControlTable.h"

/** What the artwork shows for one control besides its geometry: its caption, the positions of a
    choice control and whether the filled part grows from the centre. */
struct ControlLook
{
    /** The parameter's name as engraved on the console. */
    juce::String caption;
    /** Number of items of a choice parameter, 0 for a continuous one. */
    int choiceItems = 0;
    /** The range is centred on zero (gains, tone), so the fill starts in the middle. */
    bool bipolar = false;

    /** The look of a control table row. */
    static const ControlLook& of(const SliderSpec& entry);

    /** The frame a choice control shows for its item `item`, as the editor computes it. */
    int frameOfItem(int item) const;

    /** The item shown at a frame: the nearest choice position. */
    int itemAtFrame(int frame) const;
};

/** Position along a control's travel of a frame: 0 for frame 0, 1 for frame 127. */
inline float proportionOfFrame(int frame)
{
    return (float)frame / 127.0f;
}
