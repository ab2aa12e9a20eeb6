/*
 * Declares the plugin's audio processor, which owns the parameter tree, an 8-voice synthesiser, a
 * 48-voice sampler, two oversamplers, the MIDI performance stage and the master effects. It also
 * exposes the keyboard state, the loaded zones and a set of atomic readouts to callers outside the
 * audio thread. The atomic members are the values meant to cross threads: the reset request,
 * pending mod wheel, output level, playing gate step, engine, host tempo, loader generation and
 * the four smoothed macros. Plain members such as the prepared rate, block size and lastGateStep
 * carry no synchronisation of their own.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_dsp/juce_dsp.h>

#include "engine/EngineTypes.h"
#include "engine/HarmonicWavetableBank.h"
#include "engine/HostTiming.h"
#include "engine/MasterEffects.h"
#include "engine/MidiPerformance.h"
#include "engine/ParameterLayout.h"
#include "engine/SampleZone.h"
#include "engine/VeskSampler.h"
#include "engine/VeskSynthesiser.h"

#include <array>
#include <atomic>
#include <thread>
#include <vector>

class AmbrelProcessor : public juce::AudioProcessor
{
public:
    static constexpr int numSynthVoices = 8;
    static constexpr int numSamplerVoices = 48;
    static constexpr int maxOversampledChannels = 8;

    AmbrelProcessor();
    ~AmbrelProcessor() override;

    // The name is a fixed literal, so it never depends on the loaded state.
    const juce::String getName() const override { return "Ambrel"; }
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    // Reports no tail, so the host is told that output ends as soon as input does.
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    // Exposes a single program whose index is always 0; selecting or renaming a program has no
    // effect.
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override;
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // Notes inside at least one zone's key range; empty while the synth engine plays.
    juce::BigInteger getMappedNotes() const;
    juce::MidiKeyboardState& getKeyboardState() noexcept { return keyboardState; }

    EngineMode getCurrentEngine() const noexcept { return currentEngine.load(); }
    // Tempo of the last block, for threads other than the audio thread.
    double getHostBpm() const noexcept { return hostBpm.load(); }

    // It is declared before the members below, so it is constructed before them and destroyed
    // after them.
    juce::AudioProcessorValueTreeState parameters;

    std::vector<SampleZone> zones;
    juce::String sfzError;
    juce::MidiKeyboardState keyboardState;
    juce::AudioFormatManager formatManager;

    std::atomic<bool> resetRequested { false };
    // Starts at -1, which lies outside the MIDI controller range 0..127.
    std::atomic<int> pendingModWheel { -1 };
    std::atomic<float> outputLevel { 0.0f };
    // Starts at -1, which is below every index of the gate step arrays.
    std::atomic<int> playingGateStep { -1 };

    HarmonicWavetableBank harmonicBank;

    // Each starts at 0.5, the default of its macro parameter in the layout.
    std::atomic<float> smoothedBright { 0.5f }, smoothedMotion { 0.5f }, smoothedSpace { 0.5f },
        smoothedPresence { 0.5f };

private:
    void setupSynthVoices();
    void setupSamplerVoices();
    void cacheIndexedParameters();

    float rawValue (const char* parameterId) const;
    void processChunk (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, const HostTiming& timing);
    void selectEngine (EngineMode engine);
    void honourResetRequest();
    void updateFlagsAndMacros();
    void renderSynth (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, const HostTiming& timing);
    void retriggerQuietVoicesOnGateStep (const HostTiming& timing);
    void renderSynthOversampled (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi);
    void updateOutputLevel (const juce::AudioBuffer<float>& buffer);
    std::unique_ptr<juce::dsp::Oversampling<float>> makeOversampler (int numChannels, int maximumBlockSize) const;

    // Atomic because getCurrentEngine loads it without a lock, from any caller.
    std::atomic<EngineMode> currentEngine { EngineMode::Synth };
    EngineMode lastRenderedEngine = EngineMode::Synth;
    // Starts at the 120 BPM fallback, so getHostBpm has an answer before the first block arrives.
    std::atomic<double> hostBpm { HostTiming::fallbackBpm };

    VeskSynthesiser synth;
    VeskSampler sampler;
    // Each is built by makeOversampler for a given channel count and maximum block size, so its
    // buffers depend on both values.
    std::unique_ptr<juce::dsp::Oversampling<float>> synthOversampler;
    std::unique_ptr<juce::dsp::Oversampling<float>> driveOversampler;

    std::atomic<int> loaderGeneration { 0 };
    // A std::thread that is still joinable when destroyed terminates the program, so it has to be
    // joined or detached before this member goes away.
    std::thread loaderThread;

    // These hold 44.1 kHz, 512 samples and no channels until they are replaced; isPrepared starts
    // false.
    double preparedSampleRate = 44100.0;
    int preparedBlockSize = 512;
    int preparedNumChannels = 0;
    bool isPrepared = false;

    MidiPerformance midiPerformance;
    MasterEffects masterEffects;
    juce::MidiBuffer oversampledMidi;
    juce::MidiBuffer chunkMidi;
    int lastGateStep = -1;

    // Pointers to the parameter tree's raw values, one per family member: index i holds member i +
    // 1, because the family IDs count from 1. They start null, so they must be filled before
    // anything reads through them.
    std::array<std::atomic<float>*, ParameterLayoutFamilies::numGateSteps> gateStepValues {};
    std::array<std::atomic<float>*, ParameterLayoutFamilies::numGateSteps> gateRetrigValues {};
    std::array<std::atomic<float>*, ParameterLayoutFamilies::numDrawbars> drawbarValues {};
    std::array<std::atomic<float>*, ParameterLayoutFamilies::numModSlots> modSourceValues {};
    std::array<std::atomic<float>*, ParameterLayoutFamilies::numModSlots> modDestValues {};
    std::array<std::atomic<float>*, ParameterLayoutFamilies::numModSlots> modAmountValues {};

    // Copying is deleted; in debug builds the leak detector reports instances that are still alive
    // at shutdown.
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AmbrelProcessor)
};
