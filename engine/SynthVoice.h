#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "engine/SynthVoiceSettings.h"

// A voice of the synth engine. Until the oscillators, filters and modulation arrive this voice plays
// a plain sine through its amplitude envelope, so the engine, the oversampler and the hosts can be exercised.
class SynthVoice : public juce::SynthesiserVoice
{
public:
    void prepare (double sampleRate, int maximumBlockSize, int numChannels);

    bool canPlaySound (juce::SynthesiserSound*) override;
    void startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound*, int currentPitchWheelPosition) override;
    void stopNote (float velocity, bool allowTailOff) override;
    void pitchWheelMoved (int) override {}
    void controllerMoved (int, int) override {}
    void renderNextBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples) override;

    // Retunes a sounding voice to another note without restarting its envelopes (legato play).
    void glideTo (int midiNoteNumber);

    // Restarts both envelopes from their attack stage without resetting their level (the gate's retrigger).
    void retriggerEnvelopes();

    bool isKeyDown() const noexcept { return keyDown; }
    float getAmpLevel() const noexcept { return ampLevel; }

    // Written by the parameter push once per block, before rendering.
    SynthVoiceSettings settings;

private:
    juce::ADSR ampEnvelope, filterEnvelope;
    double phase = 0.0, phaseIncrement = 0.0;
    float velocityGain = 0.0f;
    float ampLevel = 0.0f;
    bool keyDown = false;
};
