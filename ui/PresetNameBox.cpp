#include "PresetNameBox.h"

void PresetNameBox::showPopup()
{
    // The box marks itself open before it asks for its list; with no list shown it must be marked
    // closed again, or it would ignore the next click.
    hidePopup();
    if (onOpen)
        onOpen();
}
