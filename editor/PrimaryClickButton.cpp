#include "editor/PrimaryClickButton.h"

void PrimaryClickButton::mouseDown (const juce::MouseEvent& event)
{
    // A press the button never saw cannot end in a click on release.
    if (event.mods.isPopupMenu())
        return;
    juce::TextButton::mouseDown (event);
}
