#include "engine/sampler/Mpg123Decoder.h"
#include "engine/sampler/SampleFileHeader.h"

#include <mpg123.h>

#include <limits>

namespace
{
    constexpr int framesPerRead = 4096;

    // MPEG audio takes at most a few bytes of stream per decoded frame (free-format streams at 8 kHz, the
    // densest, about 6). Past the tags and leading junk that the allowance covers, a stream read on
    // without giving frames in that proportion is garbage that libmpg123 keeps resyncing through, byte
    // by byte, for as long as the file lasts: the reads stop there and the stream counts as broken.
    constexpr juce::int64 bytesAllowedBeforeAudio = 1 << 20;
    constexpr juce::int64 bytesAllowedPerFrame = 8;

    bool libraryReady()
    {
        static const bool ready = mpg123_init() == MPG123_OK;
        return ready;
    }

    bool configure (mpg123_handle* handle)
    {
        // Tags are skipped unread: an ID3v2 header could otherwise make the library allocate its claimed
        // size before finding the file shorter.
        constexpr auto flags = MPG123_QUIET | MPG123_GAPLESS | MPG123_FORCE_FLOAT | MPG123_SKIP_ID3V2;
        return mpg123_param (handle, MPG123_ADD_FLAGS, flags, 0.0) == MPG123_OK && mpg123_format_none (handle) == MPG123_OK
               && mpg123_format2 (handle, 0, MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32) == MPG123_OK;
    }
}

// The input stream as libmpg123's reader callbacks see it, reading no further than the frames decoded
// so far justify.
class Mpg123Decoder::Source
{
public:
    explicit Source (std::unique_ptr<juce::InputStream> input) : stream (std::move (input)) {}

    void allowFrames (juce::int64 frames) noexcept { readLimit = bytesAllowedBeforeAudio + bytesAllowedPerFrame * frames; }

    static mpg123_ssize_t read (void* self, void* buffer, size_t bytes)
    {
        auto& source = *static_cast<Source*> (self);
        if (source.bytesRead >= source.readLimit)
            return -1;
        const auto got = source.stream->read (buffer, (int) std::min (bytes, (size_t) std::numeric_limits<int>::max()));
        if (got < 0)
            return -1;
        source.bytesRead += got;
        return got;
    }

    static off_t seek (void* self, off_t offset, int whence)
    {
        auto& stream = *static_cast<Source*> (self)->stream;
        const juce::int64 origin = whence == SEEK_SET   ? 0
                                   : whence == SEEK_CUR ? stream.getPosition()
                                   : whence == SEEK_END ? stream.getTotalLength()
                                                        : -1;
        if (origin < 0 || origin + offset < 0 || ! stream.setPosition (origin + offset))
            return -1;
        return (off_t) stream.getPosition();
    }

private:
    std::unique_ptr<juce::InputStream> stream;
    juce::int64 bytesRead = 0;
    juce::int64 readLimit = bytesAllowedBeforeAudio;
};

void Mpg123Decoder::HandleDeleter::operator() (mpg123_handle_struct* handle) const noexcept
{
    mpg123_delete (handle);
}

std::unique_ptr<CompressedSampleDecoder> Mpg123Decoder::open (std::unique_ptr<juce::InputStream> input)
{
    if (input == nullptr || ! libraryReady())
        return nullptr;

    Handle handle (mpg123_new (nullptr, nullptr));
    auto source = std::make_unique<Source> (std::move (input));
    if (handle == nullptr || ! configure (handle.get())
        || mpg123_replace_reader_handle (handle.get(), Source::read, Source::seek, nullptr) != MPG123_OK
        || mpg123_open_handle (handle.get(), source.get()) != MPG123_OK)
        return nullptr;

    long rate = 0;
    int channels = 0, encoding = 0;
    if (mpg123_getformat (handle.get(), &rate, &channels, &encoding) != MPG123_OK || encoding != MPG123_ENC_FLOAT_32
        || ! SampleFileHeader::isPlausible (channels, (double) rate))
        return nullptr;

    return std::unique_ptr<CompressedSampleDecoder> (
        new Mpg123Decoder (std::move (source), std::move (handle), channels, (double) rate));
}

Mpg123Decoder::Mpg123Decoder (std::unique_ptr<Source> sourceToUse, Handle handleToUse, int channels, double rate)
    : source (std::move (sourceToUse)), handle (std::move (handleToUse)), numChannels (channels), sampleRate (rate),
      interleaved ((size_t) (framesPerRead * channels))
{
}

Mpg123Decoder::~Mpg123Decoder() = default;

int Mpg123Decoder::decode (float* const* destination, int maxFrames)
{
    int written = 0;
    while (stage == Stage::decoding && written < maxFrames)
    {
        const auto frames = std::min (maxFrames - written, framesPerRead);
        source->allowFrames (framesDecoded + frames);
        size_t bytes = 0;
        const auto result = mpg123_read (handle.get(), interleaved.data(), (size_t) (frames * numChannels) * sizeof (float), &bytes);
        const auto got = deinterleave (destination, written, bytes);
        written += got;
        framesDecoded += got;
        // A new format in the middle is another sound spliced on: the sample is the first, as with Ogg.
        if (result == MPG123_DONE || result == MPG123_NEW_FORMAT)
            stage = Stage::ended;
        else if (result != MPG123_OK)
            stage = Stage::broken;
    }
    return stage == Stage::broken ? -1 : written;
}

int Mpg123Decoder::deinterleave (float* const* destination, int offset, size_t bytes) const
{
    const auto frames = (int) (bytes / (sizeof (float) * (size_t) numChannels));
    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* out = destination[channel] + offset;
        for (int frame = 0; frame < frames; ++frame)
            out[frame] = interleaved[(size_t) (frame * numChannels + channel)];
    }
    return frames;
}
