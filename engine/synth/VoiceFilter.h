#pragma once

#include <juce_dsp/juce_dsp.h>

#include "engine/common/EngineTypes.h"
#include "engine/synth/VoiceLadder.h"
#include "engine/synth/VoiceLadderPass.h"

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

    // True when the ladder filters a block of this type and model. Its blocks are filtered by a
    // VoiceLadderPass, alone or together with other voices, after setUpLadder.
    static bool usesLadder (FilterType type, FilterModel model) noexcept
    {
        return type != FilterType::Notch && model == FilterModel::Ladder;
    }

    void setUpLadder (FilterType type, float cutoff, float resonance, float drive) noexcept;
    VoiceLadder& getLadder() noexcept { return ladder; }

    // The highest cutoff the filters accept at the prepared rate: just below Nyquist, at most 20 kHz.
    float maximumCutoff() const noexcept;

private:
    void processNotch (juce::AudioBuffer<float>& buffer, int numSamples, float cutoff, float resonance) noexcept;
    void processClean (juce::AudioBuffer<float>& buffer, int numSamples, FilterType type, float cutoff,
                       float resonance) noexcept;
    void processLadder (juce::AudioBuffer<float>& buffer, int numSamples, FilterType type, float cutoff,
                        float resonance, float drive) noexcept;

    double sampleRate = 44100.0;
    VoiceLadder ladder;
    std::array<juce::dsp::StateVariableTPTFilter<float>, 2> clean;
    std::array<juce::dsp::IIR::Filter<float>, 2> notch;
};
