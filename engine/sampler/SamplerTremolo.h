#pragma once

#include <juce_core/juce_core.h>

#include "engine/sampler/SamplerVoiceSettings.h"

// Tremolo picking for a sample voice: alternating strokes at the tremolo rate, each restarting the
// sample with a short attack, a decay, a little pitch blip and randomised strength and timing.
class SamplerTremolo
{
public:
    struct Step
    {
        float gain = 1.0f;       // stroke envelope times the stroke's peak
        float blipFactor = 1.0f; // playback-rate factor of the stroke's pitch blip
        bool restart = false;    // a stroke fired: the sample plays again from its first frame
    };

    void start (double sampleRate, const SamplerVoiceSettings& settings, juce::Random& random);
    Step next (const SamplerVoiceSettings& settings, juce::Random& random);

private:
    void stroke (const SamplerVoiceSettings& settings, juce::Random& random);

    double sampleRate = 44100.0;
    double countdown = 0.0, onsetDelay = 0.0;
    float envelope = 0.0f, attackCoefficient = 0.0f, decayFactor = 0.0f;
    bool attacking = false, direction = false, firstStroke = true;
    float peak = 1.0f;
    float blipCents = 0.0f, blipDecay = 0.0f;
};
