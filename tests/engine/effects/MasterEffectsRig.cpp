/*
 * Drives a MasterEffects chain over buffers of any length, splitting them into views of at most
 * blockSize samples.
 */
#include "engine/effects/MasterEffectsRig.h"

// host, the four macros and playingGateStep are declared before effects, so they already exist
// when effects takes them.
MasterEffectsRig::MasterEffectsRig (int channels, double rate, int size)
    : sampleRate (rate),
      blockSize (size),
      effects (host.parameters, { bright, motion, space, presence }, playingGateStep),
      numChannels (channels)
{
}

void MasterEffectsRig::setMacros (float value)
{
    for (auto* macro : { &bright, &motion, &space, &presence })
        macro->store (value);
}

void MasterEffectsRig::process (juce::AudioBuffer<float>& audio, const HostTiming& timing)
{
    // The chain is prepared only once, so its tails carry over from one process call to the next.
    if (! prepared)
        effects.prepare (sampleRate, blockSize, numChannels);
    prepared = true;

    juce::ScopedNoDenormals noDenormals;
    for (int start = 0; start < audio.getNumSamples(); start += blockSize)
    {
        const auto length = juce::jmin (blockSize, audio.getNumSamples() - start);
        // The block refers to audio's own channel data, so the chain writes straight into audio.
        // For example, 1000 samples become blocks of 512 and 488.
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), audio.getNumChannels(), start, length);
        // Each block's timing is advanced to its first sample.
        effects.process (block, timing.advancedBy (start, sampleRate));
    }
}
