#pragma once

#include <juce_dsp/juce_dsp.h>

#include "engine/common/EngineTypes.h"
#include "engine/synth/VoiceLadder.h"

// The voice's filter stage: the ladder model, the clean state-variable model (two stages in series
// for the 24 dB types) and a notch per channel. Coefficients are updated in place once per block,
// so the audio thread never allocates.
class VoiceFilter
{
public:
    void prepare (double sampleRate, int blockSize, int numChannels, float cutoff, float resonance);

    // Clears the ladder's state and places its cutoff and resonance, so a note never starts with the
    // previous note's filter state.
    void resetForNote (float cutoff, float resonance) noexcept;

    void process (juce::AudioBuffer<float>& buffer, int numSamples, FilterType type, FilterModel model, float cutoff,
                  float resonance, float drive) noexcept;

    // The same, with before (n) writing the input at every sample n and after (n) taking the output; the
    // ladder runs them sample by sample alongside its own work, the other models before and after the block.
    template <typename Before, typename After>
    void process (juce::AudioBuffer<float>& buffer, int numSamples, FilterType type, FilterModel model, float cutoff,
                  float resonance, float drive, Before&& before, After&& after) noexcept
    {
        if (type != FilterType::Notch && model == FilterModel::Ladder)
        {
            setUpLadder (type, juce::jlimit (20.0f, maximumCutoff(), cutoff), resonance, drive);
            ladder.processInPlace (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), numSamples, before, after);
            return;
        }
        for (int n = 0; n < numSamples; ++n)
            before (n);
        process (buffer, numSamples, type, model, cutoff, resonance, drive);
        for (int n = 0; n < numSamples; ++n)
            after (n);
    }

    // The highest cutoff the filters accept at the prepared rate: just below Nyquist, at most 20 kHz.
    float maximumCutoff() const noexcept;

private:
    void processNotch (juce::AudioBuffer<float>& buffer, int numSamples, float cutoff, float resonance) noexcept;
    void processClean (juce::AudioBuffer<float>& buffer, int numSamples, FilterType type, float cutoff,
                       float resonance) noexcept;
    void setUpLadder (FilterType type, float cutoff, float resonance, float drive) noexcept;
    void processLadder (juce::AudioBuffer<float>& buffer, int numSamples, FilterType type, float cutoff,
                        float resonance, float drive) noexcept;

    double sampleRate = 44100.0;
    VoiceLadder ladder;
    std::array<juce::dsp::StateVariableTPTFilter<float>, 2> clean;
    std::array<juce::dsp::IIR::Filter<float>, 2> notch;
};
