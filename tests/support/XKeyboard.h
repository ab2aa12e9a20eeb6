#pragma once

#include <juce_core/juce_core.h>

// Keys as the keyboard gives them: key events sent by the X server to whichever window holds the input
// focus, so what they reach is what a user's typing would reach. Letters, digits, space and '-'.
namespace testing_support
{
    // False when no window of the display holds the focus or a character has no key.
    bool typeIntoFocusedWindow (const juce::String& text);
    bool pressReturnInFocusedWindow();
    bool pressTabInFocusedWindow();
    bool pressEscapeInFocusedWindow();
}
