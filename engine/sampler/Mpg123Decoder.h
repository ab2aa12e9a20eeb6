#pragma once

#include "engine/sampler/CompressedSampleDecoder.h"

#include <memory>
#include <vector>

struct mpg123_handle_struct;

// An MPEG audio stream (MP3, and the layer I and II streams that share its extension) decoded by
// libmpg123 to 32-bit float at the stream's own rate. Each decoder has a handle of its own, so decoders
// on different threads share nothing.
//
// Gapless decoding stays on: where the encoder's tag tells its delay and padding, the sound starts at its
// onset instead of some 1,100 frames of encoder silence later (which a drum hit would lag by), and ends
// where the encoded sound ended. A tag can only shorten what is decoded, never make anyone allocate: the
// frames are what arrives.
class Mpg123Decoder final : public CompressedSampleDecoder
{
public:
    // Null when libmpg123 finds no MPEG audio in the stream or reads no float output of it.
    static std::unique_ptr<CompressedSampleDecoder> open (std::unique_ptr<juce::InputStream> input);

    ~Mpg123Decoder() override;

    int getNumChannels() const noexcept override { return numChannels; }
    double getSampleRate() const noexcept override { return sampleRate; }
    int decode (float* const* destination, int maxFrames) override;

private:
    class Source;
    struct HandleDeleter
    {
        void operator() (mpg123_handle_struct* handle) const noexcept;
    };
    using Handle = std::unique_ptr<mpg123_handle_struct, HandleDeleter>;
    enum class Stage { decoding, ended, broken };

    Mpg123Decoder (std::unique_ptr<Source> source, Handle handle, int numChannels, double sampleRate);

    int deinterleave (float* const* destination, int offset, size_t bytes) const;

    std::unique_ptr<Source> source;
    Handle handle; // after the source: closed before the stream it reads goes
    int numChannels;
    double sampleRate;
    std::vector<float> interleaved;
    juce::int64 framesDecoded = 0;
    Stage stage = Stage::decoding;
};
