#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "engine/SamplerVoiceSettings.h"

// The sampler and drum engine: 48 voices over the loaded zones, with the play flags the block sets.
class VeskSampler : public juce::Synthesiser
{
public:
    bool monoMode = false;
    bool drumMode = false;
    bool oneShot = false;
};

// A sampler voice. It plays no sound until sample sounds exist to play.
class VeskSamplerVoice : public juce::SynthesiserVoice
{
public:
    bool canPlaySound (juce::SynthesiserSound*) override { return false; }
    void startNote (int, float, juce::SynthesiserSound*, int) override {}
    void stopNote (float, bool) override { clearCurrentNote(); }
    void pitchWheelMoved (int) override {}
    void controllerMoved (int, int) override {}
    void renderNextBlock (juce::AudioBuffer<float>&, int, int) override {}

    // Written by the parameter push once per block, before rendering.
    SamplerVoiceSettings settings;
};
