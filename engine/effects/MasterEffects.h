#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include "engine/effects/BodyResonator.h"
#include "engine/common/HostTiming.h"
#include "engine/effects/LeslieRotor.h"
#include "engine/effects/ShelfEqualiser.h"
#include "engine/effects/ShimmerReverb.h"
#include "engine/effects/SympatheticStrings.h"
#include "engine/effects/TranceGate.h"

#include <atomic>
#include <memory>

// The four macros after the processor's per-block smoothing; every stage of the chain reads them.
struct SmoothedMacros
{
    const std::atomic<float>& bright;
    const std::atomic<float>& motion;
    const std::atomic<float>& space;
    const std::atomic<float>& presence;
};

// The master effects chain that shapes the engines' sum once per block at the host rate:
// gate, drive, body, sympathetic strings, rotary speaker, chorus, delay, EQ, reverb, compressor,
// width and limiter, always in that order. It holds the gate clock, which the block processing
// also reads to find the gate step, and reports the playing step for the editor.
class MasterEffects
{
public:
    static constexpr int maxDelaySamples = 192000;

    MasterEffects (juce::AudioProcessorValueTreeState& parameters, SmoothedMacros macros,
                   std::atomic<int>& playingGateStep);

    // Allocates every buffer; the audio thread allocates nothing afterwards.
    void prepare (double sampleRate, int maximumBlockSize, int numChannels);
    // Clears what the stages still hold of earlier sound and opens the gate.
    void reset();
    void process (juce::AudioBuffer<float>& buffer, const HostTiming& timing);

    // Gate position in sixteenth notes (0..16) while the host gives none.
    double getFreeRunningGatePosition() const noexcept { return gate.getClock(); }

    // The last stage: transparent up to 0.8, then a tanh knee that never exceeds 1.0.
    static float softLimit (float x) noexcept;

private:
    // The macros as the stages use them: offsets from their centre, and the space factor
    // (0 at the bottom, 1 in the middle, 2 at the top) that scales the delay and reverb mixes.
    struct MacroOffsets
    {
        float brightOffset, motion, presenceOffset, spaceOffset, spaceFactor;
    };

    void processChunk (juce::AudioBuffer<float>& buffer, const HostTiming& timing);
    MacroOffsets readMacros() const noexcept;
    void processGate (float* const* channels, int numChannels, int numSamples, const HostTiming& timing);
    void processDrive (float* const* channels, int numChannels, int numSamples, float amount);
    void processUnits (float* const* channels, int numChannels, int numSamples);
    void configureChorus (float motion);
    void processChorus (float* const* channels, int numChannels, int numSamples, float motion);
    void processDelay (float* const* channels, int numChannels, int numSamples, float mix, double bpm);
    void processReverb (float* const* channels, int numChannels, int numSamples, const MacroOffsets& macros);
    void processCompressor (float* const* channels, int numChannels, int numSamples, float amount);
    void processWidth (float* left, float* right, int numSamples, float width);

    float value (const std::atomic<float>* parameter) const noexcept
    {
        return parameter->load (std::memory_order_relaxed);
    }

    struct ParameterValues
    {
        explicit ParameterValues (juce::AudioProcessorValueTreeState& parameters);

        std::atomic<float>* gateOn;
        std::array<std::atomic<float>*, TranceGate::numSteps> gateSteps {}, gateRetrigs {};
        std::atomic<float>* drive;
        std::atomic<float>* body;
        std::atomic<float>* pianoResonance;
        std::atomic<float>* leslie;
        std::atomic<float>* chorusRate;
        std::atomic<float>* chorusDepth;
        std::atomic<float>* chorusMix;
        std::atomic<float>* delayTime;
        std::atomic<float>* delayFeedback;
        std::atomic<float>* delayMix;
        std::atomic<float>* delaySync;
        std::atomic<float>* delayDivision;
        std::atomic<float>* eqLow;
        std::atomic<float>* eqHigh;
        std::atomic<float>* reverbSize;
        std::atomic<float>* reverbMix;
        std::atomic<float>* reverbShimmer;
        std::atomic<float>* compAmount;
        std::atomic<float>* stereoWidth;
    };

    const ParameterValues parameterValues;
    const SmoothedMacros macros;
    std::atomic<int>& playingGateStep;

    double sampleRate = 44100.0;
    int maxBlockSize = 0;
    int preparedChannels = 0;

    TranceGate gate;
    std::unique_ptr<juce::dsp::Oversampling<float>> driveOversampler;
    BodyResonator body;
    SympatheticStrings sympatheticStrings;
    LeslieRotor leslie;
    juce::dsp::Chorus<float> chorus;
    // Samples the chorus has run with its mix at 0, and whether it is paused (not run) for that reason.
    int chorusQuietSamples = 0;
    bool chorusPaused = false;
    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear> delayLine { maxDelaySamples };
    ShelfEqualiser equaliser;
    ShimmerReverb reverb;
    juce::dsp::Compressor<float> compressor;
    float widthLowpassState = 0.0f;
    float widthCoefficient = 0.0f;
};
