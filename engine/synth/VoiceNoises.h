#pragma once

#include <juce_core/juce_core.h>

struct SynthVoiceSettings;

// The mechanical noises of a note: two attack noises (a filtered, ring-modulated crackle and a short
// high-passed click), a fret noise that follows the string's motion while the note sounds, and a
// release noise started by the note-off.
class VoiceNoises
{
public:
    // Per note; draws the random values in the order the note start defines.
    void start (float velocity, double sampleRate, juce::Random& random) noexcept;
    void startRelease (juce::Random& random) noexcept;

    // Coefficients that depend on this block's settings and the sample rate.
    void prepareBlock (const SynthVoiceSettings& settings, double sampleRate) noexcept;

    // One sample of all noises. gain is the voice's block gain, shaped the amplitude envelope's shaped level.
    float next (const SynthVoiceSettings& settings, float gain, float shaped, float fretFrequency, double sampleRate,
                juce::Random& random) noexcept;

    // False when no noise can sound for the rest of the block: levels only fall while a block renders,
    // so next() would return 0 without drawing a random number at every sample.
    bool canSound (const SynthVoiceSettings& settings) const noexcept;

    float getReleaseLevel() const noexcept { return releaseLevel; }

private:
    float attackNoise (const SynthVoiceSettings& settings, float gain, juce::Random& random) noexcept;
    float clickNoise (const SynthVoiceSettings& settings, float gain, juce::Random& random) noexcept;
    float fretNoise (const SynthVoiceSettings& settings, float gain, float shaped, float fretFrequency,
                     double sampleRate, juce::Random& random) noexcept;
    float releaseNoise (const SynthVoiceSettings& settings, float gain, juce::Random& random) noexcept;

    // First attack noise.
    float attackLevel = 0.0f, attackAmplitude = 1.0f, lp1 = 0.0f, lp2 = 0.0f, ringPhase = 0.0f, ringIncrement = 0.0f;
    int attackCounter = 0;
    // Second attack noise.
    float clickLevel = 0.0f, lp3 = 0.0f;
    // Fret noise.
    float fretPhase = 0.0f, fretAmplitude = 1.0f, lp4 = 0.0f, lp5 = 0.0f, fretRingPhase = 0.0f, fretRingIncrement = 0.0f;
    int fretCounter = 0;
    // Release noise.
    float releaseLevel = 0.0f, lp6 = 0.0f, lp7 = 0.0f;

    // Block coefficients.
    float toneC1 = 0.0f, toneC2 = 0.0f, attackDecay = 0.0f, clickDecay = 0.0f, clickHighpass = 0.0f,
          releaseDecay = 0.0f, fretLow = 0.0f, fretHigh = 0.0f;
};
