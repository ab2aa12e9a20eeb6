#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// What the parameter push writes into every sampler voice once per block. In Drum mode the sample
// shaping is neutral (whole sample, no tune, centre, level 1, forwards, note-offs honoured by the sampler).
struct SamplerVoiceSettings
{
    juce::ADSR::Parameters envelope { 0.01f, 0.1f, 0.8f, 0.3f };
    float level = 0.8f; // GAIN x 1.6 (Sampler) or x 2.0 (Drum)

    float sampleStart = 0.0f, sampleEnd = 1.0f;     // fractions of the sample
    float loopStart = 0.0f, loopEnd = 1.0f;         // fractions of the sample
    float tune = 0.0f;                              // semitones
    float pan = 0.0f;                               // -1..1
    float sampleLevel = 1.0f;
    bool reverse = false;
    bool oneShot = false;

    bool tremoloOn = false;
    float tremoloRate = 9.0f; // strokes per second, 2..32
    float tremoloVolRand = 0.85f, tremoloTimeRand = 0.2f;
};
