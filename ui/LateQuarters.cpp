/*
 * Keeps a file per quarter and turns it into a picture on first request.
 */
#include "LateQuarters.h"

LateQuarters::LateQuarters(Decode decodeFile) : decode(std::move(decodeFile)) {}

void LateQuarters::add(int control, int quarter, const juce::File& file)
{
    slotOf(control, quarter).file = file;
}

const juce::Image* LateQuarters::find(int control, int quarter)
{
    auto& slot = slotOf(control, quarter);
    if (slot.file == juce::File())
        return nullptr;
    // Simultaneous callers wait here for the one decode; a null result is kept too, never retried.
    std::call_once(slot.decoded, [&] { slot.image = decode(slot.file); });
    return &slot.image;
}
