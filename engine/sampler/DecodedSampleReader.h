#pragma once

#include "engine/sampler/CompressedSampleDecoder.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <vector>

// A compressed sample decoded whole into memory and read back as any sample file is, its length the
// frames the stream really decoded to. The audio grows block by block as the decoder delivers it, so
// what is held is never more than one block beyond what arrived, and never more than its caller allows.
class DecodedSampleReader final : public juce::AudioFormatReader
{
public:
    enum class Refusal
    {
        none,
        unreadable,   // broken, or nothing decoded
        tooManyBytes  // the audio would take more memory than allowed
    };

    // Decodes up to maxFrames frames. Null with the reason when the decoder fails, decodes nothing or
    // delivers more than maxBytes of audio.
    static std::unique_ptr<DecodedSampleReader> decode (CompressedSampleDecoder& decoder, juce::int64 maxFrames,
                                                        juce::int64 maxBytes, Refusal& refusal);

    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override;

private:
    DecodedSampleReader (int channels, double rate);

    std::vector<juce::AudioBuffer<float>> blocks;
};
