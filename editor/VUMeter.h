#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The needle meter of the output level.
class VUMeter : public juce::Component
{
};
