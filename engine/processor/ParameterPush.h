#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "engine/common/EngineTypes.h"
#include "engine/common/ParameterLayout.h"

#include <array>
#include <atomic>
#include <functional>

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

    using RawValueLookup = std::function<const std::atomic<float>* (const char* parameterId)>;

    // The raw values of a parameter tree.
    static RawValueLookup valuesOf (const juce::AudioProcessorValueTreeState& tree)
    {
        return [&tree] (const char* parameterId) { return tree.getRawParameterValue (parameterId); };
    }

    // The raw value of a parameter by its ID: the processor's tree, or a probe's private copy of it.
    RawValueLookup rawValueOf;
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
    // The value of every parameter the push reads, looked up by its ID once rather than every block.
    struct ParameterValues
    {
        explicit ParameterValues (const ParameterPushSources& sources);

        const std::atomic<float> *drumkit, *oscWaveform, *osc2Waveform, *osc2Pitch, *osc2Fine, *oscMix,
                                 *fmAmount, *octaveLevel, *pulseWidth, *wtPosition, *syncAmount, *detune,
                                 *subLevel, *subDrive, *noiseLevel, *attackNoise, *attackNoiseDecay, *attackNoiseTone,
                                 *releaseNoise, *fretNoise, *stringDispersion, *filterType, *filterModel, *filterCutoff,
                                 *filterResonance, *filterDrive, *filterKeytrack, *filterEnvAmt, *attack, *decay,
                                 *sustain, *release, *filtAttack, *filtDecay, *filtSustain, *filtRelease,
                                 *tremoloOn, *tremoloRate, *tremoloVolRand, *tremoloTimeRand, *velocityToAttack, *velocityToDrive,
                                 *lfo1Wave, *lfo1Dest, *lfo2Wave, *lfo2Dest, *lfo1Depth, *lfo2Depth,
                                 *vibratoRate, *vibratoDepth, *glideMode, *glideTime, *velocityDepth, *velocityToFilter,
                                 *unisonVoices, *unisonSpread, *pitchEnvAmt, *pitchEnvDecay, *masterTune, *gain,
                                 *drumkitVar, *macroMotion, *sampleStart, *sampleEnd, *sampleLoopStart, *sampleLoopEnd,
                                 *sampleTune, *samplePan, *sampleLevel, *sampleReverse, *sampleOneshot, *lfo1Sync,
                                 *lfo1Div, *lfo1Rate, *lfo2Sync, *lfo2Div, *lfo2Rate;
    };

    static float value (const std::atomic<float>* parameter);
    static bool isOn (const std::atomic<float>* parameter);
    double beatsPerSecond() const;
    float lfoRate (const std::atomic<float>* sync, const std::atomic<float>* division, const std::atomic<float>* rate) const;

    SynthVoiceSettings readSynthSettings() const;
    void readModulationAndDrawbars (SynthVoiceSettings& settings) const;
    void pushDrumKit (VeskSynthesiser& synth, DrumKitStyle kit) const;

    ParameterPushSources sources;
    ParameterValues values;
};
