#pragma once

#include <juce_core/juce_core.h>

class PluckedString;
struct SynthVoiceSettings;

// Tremolo picking: a stream of alternating down and up strokes at the tremolo rate, each with its own
// strength, timing jitter and a small pitch blip. With strings the strokes repluck them instead of
// shaping the level.
class TremoloPicker
{
public:
    struct Stroke
    {
        float gain = 1.0f;
        float pitchFactor = 1.0f;
    };

    void start (const SynthVoiceSettings& settings, double sampleRate, juce::Random& random) noexcept;

    // One sample. strings points at the voice's two strings in string mode, else null.
    Stroke next (const SynthVoiceSettings& settings, double sampleRate, float velocity, PluckedString* strings,
                 juce::Random& random) noexcept;

    float getFilterFactor() const noexcept { return filterFactor; }

private:
    void fireStroke (const SynthVoiceSettings& settings, double sampleRate, float velocity, PluckedString* strings,
                     juce::Random& random) noexcept;

    double countdown = 0.0, onsetDelay = 0.0;
    float envelope = 0.0f, attackCoefficient = 0.0f, decayFactor = 0.0f, peak = 1.0f;
    bool attacking = false, direction = false, firstStroke = true;
    float filterFactor = 1.0f;
    float blipCents = 0.0f, blipDecay = 0.0f;
};
