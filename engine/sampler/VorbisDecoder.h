#pragma once

#include "engine/sampler/CompressedSampleDecoder.h"

#include <vorbis/vorbisfile.h>

#include <memory>

// An Ogg Vorbis stream decoded by libvorbisfile, read front to back as a stream that cannot seek: the
// library neither looks at the last page for a length nor jumps about the file for the links of a chain,
// so it reads the pages in the order the header check walked them. Open only what passed that check.
// Channels come out in the WAV order, so that channels 0 and 1 are the front left and right of any file;
// a chain ends at its first link of other channels or another rate, as the sample is its first sound.
class VorbisDecoder final : public CompressedSampleDecoder
{
public:
    // Null when the stream holds no Vorbis audio the library can set up, or its channels or rate are
    // beyond what a sample can have.
    static std::unique_ptr<CompressedSampleDecoder> open (std::unique_ptr<juce::InputStream> input);

    ~VorbisDecoder() override;

    int getNumChannels() const noexcept override { return numChannels; }
    double getSampleRate() const noexcept override { return sampleRate; }
    int decode (float* const* destination, int maxFrames) override;

private:
    VorbisDecoder (std::unique_ptr<juce::InputStream> input);

    static size_t read (void* destination, size_t size, size_t count, void* self);

    std::unique_ptr<juce::InputStream> stream;
    OggVorbis_File file {};
    bool opened = false;
    int numChannels = 0;
    long rate = 0;
    double sampleRate = 0.0;
    bool broken = false;
    bool ended = false;
};
