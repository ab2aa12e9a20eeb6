#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The 16-step gate editor. A click in the top strip toggles a step's retrigger; a click in one of
// the three rows below sets the step's level (top full, middle, bottom low), or turns the step off
// when that row is already lit. It writes the gate step parameters itself, each edit as one gesture
// so hosts record it as automation.
class GateStepGrid : public juce::Component, public juce::SettableTooltipClient
{
public:
    explicit GateStepGrid (juce::AudioProcessorValueTreeState& parameters);

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    // Where a click at a point of a grid of that size lands: the 1-based step and the level of the
    // row (3 top, 1 bottom), or level 0 for the retrigger strip above the rows.
    struct Hit
    {
        int step;
        int level; // 0 for the retrigger strip
    };
    static Hit hitAt (juce::Point<float> point, float width, float height, int numSteps);
    static float stripHeight (float height);

    const int numSteps = 16;
    // The 0-based step being played, -1 for none.
    int currentStep = -1;

private:
    float rawValue (const juce::String& parameterId) const;
    void writeValue (const juce::String& parameterId, float rawValueToWrite);

    juce::AudioProcessorValueTreeState& parameters;
};
