/*
 * Drives an audio processor offline block by block, copies each block into one long buffer, and
 * notes whether any sample came out not finite. It also measures peak and RMS over such buffers.
 * renderOffline never calls prepareToPlay, so the processor must already be prepared for this
 * block size and channel count.
 */
#include "support/OfflineRender.h"

namespace testing_support
{
    RenderResult renderOffline (juce::AudioProcessor& processor, int numChannels, int totalSamples, int blockSize,
                                const MidiForBlock& midiForBlock)
    {
        RenderResult result;
        result.audio.setSize (numChannels, totalSamples);
        result.audio.clear();

        // One scratch buffer is reused for every block. setSize with avoidReallocating true
        // shrinks it for the last, shorter block without freeing its memory.
        juce::AudioBuffer<float> block (numChannels, blockSize);
        juce::MidiBuffer midi;
        for (int start = 0; start < totalSamples; start += blockSize)
        {
            const auto length = juce::jmin (blockSize, totalSamples - start);
            block.setSize (numChannels, length, false, false, true);
            // MIDI is cleared every block, so an event the callback adds reaches only the block it
            // was added for. Its position counts from blockStart.
            midi.clear();
            if (midiForBlock)
                midiForBlock (midi, start, length);
            processor.processBlock (block, midi);
            for (int channel = 0; channel < numChannels; ++channel)
            {
                result.audio.copyFrom (channel, start, block, channel, 0, length);
                // allFinite turns false at the first NaN or infinity in any channel of any block,
                // and stays false.
                for (int i = 0; i < length; ++i)
                    result.allFinite = result.allFinite && std::isfinite (block.getSample (channel, i));
            }
        }
        return result;
    }

    float peakOf (const juce::AudioBuffer<float>& audio, int startSample, int numSamples)
    {
        // A negative count means up to the end. For example, startSample 100 in a 1000-sample
        // buffer measures 900 samples.
        if (numSamples < 0)
            numSamples = audio.getNumSamples() - startSample;
        float peak = 0.0f;
        // Takes the largest magnitude over all channels. A buffer with no channels gives 0.
        for (int channel = 0; channel < audio.getNumChannels(); ++channel)
            peak = juce::jmax (peak, audio.getMagnitude (channel, startSample, numSamples));
        return peak;
    }

    float rmsOf (const juce::AudioBuffer<float>& audio, int channel, int startSample, int numSamples)
    {
        // Same convention as peakOf: a negative count runs from startSample to the end, for the
        // one channel given.
        if (numSamples < 0)
            numSamples = audio.getNumSamples() - startSample;
        return audio.getRMSLevel (channel, startSample, numSamples);
    }
}
