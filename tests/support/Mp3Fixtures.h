#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace testing_support
{
    // An MP3 as an encoder writes it (LAME, 128 kbit/s at the audio's own rate, mono or joint
    // stereo), whose first frame holds the encoder's Info tag: frame count, delay and padding.
    void writeMp3 (const juce::File& file, const juce::AudioBuffer<float>& audio, int sampleRate);

    // Rewrites the frame count that an MP3's Info or Xing tag claims.
    void claimMp3Frames (const juce::File& file, juce::uint32 frames);

    // 628 bytes of MPEG-1 layer III in intensity stereo, on which the framework's decoder once wrote past
    // the end of its buffer.
    juce::MemoryBlock intensityStereoMp3();
}
