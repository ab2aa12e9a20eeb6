#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// An analogue needle meter of the output level. The editor's timer smooths the level into `level`;
// anything beyond the scale's ends is drawn at the end.
class VUMeter : public juce::Component
{
public:
    // The scale's sweep in radians (104 degrees), centred a little left of twelve o'clock.
    static constexpr float scaleStart = -0.9075712f;
    static constexpr float scaleSpan = 1.8151424f;
    static constexpr float redZoneStart = 0.5082399f;

    // The needle's angle for a level (0 at twelve o'clock, clockwise positive).
    static float needleAngle (float level);

    void paint (juce::Graphics&) override;

    float level = 0.0f;
};
