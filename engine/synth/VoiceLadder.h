#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <vector>

// One voice's ladder filter: the framework's dsp::LadderFilter, with the same settings, coefficients,
// smoothing and state, but without its own sample loop. VoiceLadderPass filters the samples, for several
// voices at once. Every setter does exactly what the framework's does (a mode change resets the filter,
// cutoff and resonance glide to their new values over 50 ms), so a voice sounds as it did through the
// framework's filter.
class VoiceLadder
{
public:
    using Mode = juce::dsp::LadderFilterMode;
    static constexpr size_t numStates = 5;

    VoiceLadder();

    void prepare (double sampleRate, int numChannels);
    void setMode (Mode newMode) noexcept;
    void reset() noexcept;
    void setCutoffFrequencyHz (float newCutoff) noexcept;
    void setResonance (float newResonance) noexcept;
    void setDrive (float newDrive) noexcept;

    int getNumChannels() const noexcept { return (int) state.size(); }

private:
    friend struct VoiceLadderPassRound;

    // The framework's linear SmoothedValue, with its countdown and step where the pass can load them.
    struct Smoother
    {
        void reset (double sampleRate, double rampLengthInSeconds) noexcept;
        void setCurrentAndTargetValue (float newValue) noexcept;
        void setTargetValue (float newValue) noexcept;

        float current = 0.0f, target = 0.0f, step = 0.0f;
        int countdown = 0, stepsToTarget = 0;
    };

    void setSampleRate (float newValue) noexcept;
    void updateCutoffFreq() noexcept;
    void updateResonance() noexcept;

    float drive = 1.0f, drive2 = 1.0f, gain = 1.0f, gain2 = 1.0f, comp = 0.0f;
    std::array<float, numStates> outputMix {};
    std::vector<std::array<float, numStates>> state;
    Smoother cutoffTransform, scaledResonance;
    float cutoffFreqHz = 200.0f, resonance = 0.0f, cutoffFreqScaler = 0.0f;
    Mode mode = Mode::LPF24;
};
