#pragma once

#include <juce_core/juce_core.h>

// What a sample file's header says about its audio, as our own checks read it before a framework reader
// sees the file.
struct SampleFileHeader
{
    int channels = 0;
    int bitsPerSample = 0;
    double sampleRate = 0.0;
    bool floatingPoint = false;
    juce::int64 framesHeld = 0; // the file cannot hold more frames than this, whatever its header claims

    // 1..64 channels at a whole rate of 1 Hz..768 kHz: beyond these a header only serves to make a read
    // allocate gigabytes or step through a frame wider than the readers' buffers.
    static constexpr int maxChannels = 64;
    static constexpr double maxSampleRate = 768000.0;

    static bool isPlausible (juce::int64 channels, double sampleRate) noexcept
    {
        return channels >= 1 && channels <= maxChannels && sampleRate >= 1.0 && sampleRate <= maxSampleRate;
    }

    // The sample widths the framework's WAV and AIFF readers decode: 8, 16, 24 or 32-bit integers, 32-bit
    // float. Any other leaves the reader's output unwritten.
    static bool isDecodedWidth (int bitsPerSample, bool floatingPoint) noexcept
    {
        if (floatingPoint)
            return bitsPerSample == 32;
        return bitsPerSample == 8 || bitsPerSample == 16 || bitsPerSample == 24 || bitsPerSample == 32;
    }
};
