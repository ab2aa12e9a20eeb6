#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class AmbrelProcessor;

// The Sampler page's zone list.
class SamplerPanel : public juce::Component
{
public:
    explicit SamplerPanel (AmbrelProcessor& processor);

    std::function<void()> onPresetsChanged;
    std::function<void()> onGetSounds;

    // Shows the processor's current zones again.
    void refreshZoneList();

private:
    AmbrelProcessor& processor;
};
