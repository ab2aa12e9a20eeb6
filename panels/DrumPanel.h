#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class AmbrelProcessor;

// The Drum page's pads.
class DrumPanel : public juce::Component
{
public:
    explicit DrumPanel (AmbrelProcessor& processor);

    std::function<void()> onPresetsChanged;

private:
    AmbrelProcessor& processor;
};
