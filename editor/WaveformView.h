#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class AmbrelProcessor;

// A picture of the first zone's sample on the Sampler page.
class WaveformView : public juce::Component
{
public:
    explicit WaveformView (AmbrelProcessor& processor);

private:
    AmbrelProcessor& processor;
};
