/*
 * Builds one 2x stage (a factor of 1 is one doubling) for at least one channel, using
 * maximum-quality half-band IIR filters without integer latency, then initialises and clears it.
 */
#include "engine/effects/HalfBandOversampler.h"

std::unique_ptr<juce::dsp::Oversampling<float>> makeHalfBandOversampler (int numChannels, int maximumBlockSize)
{
    auto oversampler = std::make_unique<juce::dsp::Oversampling<float>> (
        (size_t) juce::jmax (numChannels, 1), 1, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
    oversampler->initProcessing ((size_t) maximumBlockSize);
    oversampler->reset();
    return oversampler;
}
