#pragma once

#include <juce_dsp/juce_dsp.h>

// The framework's ladder filter, run over a voice's block together with per-sample work of the caller's.
// The ladder's feedback passes through its saturation table at every sample: a chain of dependent
// operations much longer than the rest of a sample's work, so work that does not feed the ladder (the
// amplitude stage) runs in the chain's shadow instead of after it. The filtering is the ladder's own,
// step for step as its process() does it: smoothers once per sample, then each channel.
class VoiceLadder : public juce::dsp::LadderFilter<float>
{
public:
    // Filters channels[0 .. numChannels) in place, then calls then (n) for each sample n.
    template <typename Then>
    void processInPlace (float* const* channels, int numChannels, int numSamples, Then&& then) noexcept
    {
        for (int n = 0; n < numSamples; ++n)
        {
            updateSmoothers();
            for (int channel = 0; channel < numChannels; ++channel)
                channels[channel][n] = processSample (channels[channel][n], (size_t) channel);
            then (n);
        }
    }
};
