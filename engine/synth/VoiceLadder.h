#pragma once

#include <juce_dsp/juce_dsp.h>

// The framework's ladder filter, run over a voice's block together with per-sample work of the caller's.
// The ladder's feedback passes through its saturation table at every sample: a chain of dependent
// operations much longer than the rest of a sample's work, so work that does not feed the ladder (the
// mix before it, the amplitude stage after it) runs in the chain's shadow instead of before or after the whole block. The filtering is the ladder's own,
// step for step as its process() does it: smoothers once per sample, then each channel.
class VoiceLadder : public juce::dsp::LadderFilter<float>
{
public:
    // For each sample n: before (n) writes the input at n into channels[0 .. numChannels), the ladder
    // filters it in place, after (n) takes the output.
    template <typename Before, typename After>
    void processInPlace (float* const* channels, int numChannels, int numSamples, Before&& before, After&& after) noexcept
    {
        for (int n = 0; n < numSamples; ++n)
        {
            before (n);
            updateSmoothers();
            for (int channel = 0; channel < numChannels; ++channel)
                channels[channel][n] = processSample (channels[channel][n], (size_t) channel);
            after (n);
        }
    }
};
