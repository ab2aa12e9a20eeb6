#pragma once

#include <juce_dsp/juce_dsp.h>

#include <memory>

// A 2x oversampler with the framework's steepest half-band polyphase IIR filters, ready for blocks
// of up to maximumBlockSize samples. The synth engine and the master drive each own one.
std::unique_ptr<juce::dsp::Oversampling<float>> makeHalfBandOversampler (int numChannels, int maximumBlockSize);
