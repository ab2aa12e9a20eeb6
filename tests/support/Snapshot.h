#pragma once

#include <juce_graphics/juce_graphics.h>

namespace testing_support
{
    // Pictures written to be looked at keep a fixed name in the folder AMBREL_TEST_TMP names (ctest
    // sets it; the system's temporary folder otherwise). Each is written to a file of its own and then
    // renamed over that name, so processes writing the same picture at once never leave half of one.
    // Returns the picture's file, or a default File when it could not be written.
    juce::File saveSnapshot (const juce::Image& image, const juce::String& fileName);
}
