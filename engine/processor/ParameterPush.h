#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "engine/common/EngineTypes.h"
#include "engine/common/ParameterLayout.h"

#include <array>
#include <atomic>

class HarmonicWavetableBank;
class VeskSampler;
class VeskSynthesiser;
struct SynthVoiceSettings;

// Everything the push reads. None of it is the host's play head: the push also runs off the audio
// thread (the loudness measurement), so it takes the tempo that the last block cached.
struct ParameterPushSources
{
    using ModSlotValues = std::array<std::atomic<float>*, ParameterLayoutFamilies::numModSlots>;
    using DrawbarValues = std::array<std::atomic<float>*, ParameterLayoutFamilies::numDrawbars>;

    const juce::AudioProcessorValueTreeState& parameters;
    const ModSlotValues& modSourceValues;
    const ModSlotValues& modDestValues;
    const ModSlotValues& modAmountValues;
    const DrawbarValues& drawbarValues;
    const std::atomic<float>& smoothedBright;
    const std::atomic<float>& smoothedMotion;
    const std::atomic<float>& smoothedPresence;
    const std::atomic<double>& hostBpm;
    const HarmonicWavetableBank* harmonicBank = nullptr;
};

// Writes the current parameter values, converted and shaped by the macros, into every voice of a
// synthesiser once per block. Voices never read the parameter tree themselves.
class ParameterPush
{
public:
    explicit ParameterPush (const ParameterPushSources& sources);

    void pushSynth (VeskSynthesiser& synth) const;
    void pushSampler (VeskSampler& sampler, EngineMode engine) const;

private:
    float raw (const char* parameterId) const;
    bool isOn (const char* parameterId) const;
    double beatsPerSecond() const;
    float lfoRate (const char* syncId, const char* divisionId, const char* rateId) const;

    SynthVoiceSettings readSynthSettings() const;
    void readModulationAndDrawbars (SynthVoiceSettings& settings) const;
    void pushDrumKit (VeskSynthesiser& synth, DrumKitStyle kit) const;

    ParameterPushSources sources;
};
