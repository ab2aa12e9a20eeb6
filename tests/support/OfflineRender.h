/*
 * Declares an offline render of a processor into one buffer, with an optional hook that adds MIDI
 * to each block. It also declares peak and RMS measures over a sample range, where a negative
 * length means up to the end.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace testing_support
{
    // Renders a processor offline in blocks, letting the caller add MIDI per block.
    struct RenderResult
    {
        // Every rendered block in order, numChannels by totalSamples.
        juce::AudioBuffer<float> audio;
        // Turns false once any rendered sample was NaN or infinite.
        bool allFinite = true;
    };

    using MidiForBlock = std::function<void (juce::MidiBuffer& midi, int blockStart, int blockSize)>;

    RenderResult renderOffline (juce::AudioProcessor& processor, int numChannels, int totalSamples, int blockSize,
                                const MidiForBlock& midiForBlock = {});

    float peakOf (const juce::AudioBuffer<float>& audio, int startSample = 0, int numSamples = -1);
    float rmsOf (const juce::AudioBuffer<float>& audio, int channel, int startSample = 0, int numSamples = -1);
}
