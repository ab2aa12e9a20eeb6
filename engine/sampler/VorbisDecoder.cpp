#include "engine/sampler/VorbisDecoder.h"
#include "engine/sampler/SampleFileHeader.h"

#include <array>
#include <limits>

namespace
{
    // For 3 to 8 channels, the Vorbis channel that each channel of the WAV order (front left, front right,
    // centre, LFE, back, side) comes from; other counts keep their order. Vorbis puts the centre between
    // the fronts and the LFE last: 5.1 is front left, centre, front right, rear left, rear right, LFE.
    constexpr int maxReorderedChannels = 8;
    constexpr std::array<std::array<int, maxReorderedChannels>, maxReorderedChannels + 1> vorbisChannelOf { {
        {},
        {},
        {},
        { 0, 2, 1 },
        { 0, 1, 2, 3 },
        { 0, 2, 1, 3, 4 },
        { 0, 2, 1, 5, 3, 4 },
        { 0, 2, 1, 6, 5, 3, 4 },
        { 0, 2, 1, 7, 5, 6, 3, 4 },
    } };

    int vorbisChannelFor (int channel, int numChannels) noexcept
    {
        return numChannels >= 3 && numChannels <= maxReorderedChannels ? vorbisChannelOf[(size_t) numChannels][(size_t) channel]
                                                                        : channel;
    }
}

std::unique_ptr<CompressedSampleDecoder> VorbisDecoder::open (std::unique_ptr<juce::InputStream> input)
{
    if (input == nullptr)
        return nullptr;
    std::unique_ptr<VorbisDecoder> decoder (new VorbisDecoder (std::move (input)));
    if (! decoder->opened || ! SampleFileHeader::isPlausible (decoder->numChannels, decoder->sampleRate))
        return nullptr;
    return decoder;
}

VorbisDecoder::VorbisDecoder (std::unique_ptr<juce::InputStream> input) : stream (std::move (input))
{
    // No seek or tell: an unseekable stream is read in order and its claimed length never asked for.
    const ov_callbacks callbacks { read, nullptr, nullptr, nullptr };
    opened = ov_open_callbacks (this, &file, nullptr, 0, callbacks) == 0;
    if (! opened)
        return;
    const auto* info = ov_info (&file, -1);
    numChannels = info->channels;
    rate = info->rate;
    sampleRate = (double) rate;
}

VorbisDecoder::~VorbisDecoder()
{
    if (opened)
        ov_clear (&file);
}

size_t VorbisDecoder::read (void* destination, size_t size, size_t count, void* self)
{
    const auto bytes = std::min (size * count, (size_t) std::numeric_limits<int>::max());
    const auto got = static_cast<VorbisDecoder*> (self)->stream->read (destination, (int) bytes);
    return got > 0 ? (size_t) got / juce::jmax ((size_t) 1, size) : 0;
}

int VorbisDecoder::decode (float* const* destination, int maxFrames)
{
    int written = 0;
    while (! broken && ! ended && written < maxFrames)
    {
        float** decoded = nullptr;
        int link = 0;
        const auto got = ov_read_float (&file, &decoded, maxFrames - written, &link);
        if (got == OV_HOLE)
            continue;
        broken = got < 0;
        if (got <= 0)
            break;
        // A link of other channels or another rate is another sound spliced on: the sample is the first.
        // The library has unpacked that link's headers by now, which is why the header check reads them all.
        const auto* info = ov_info (&file, -1);
        ended = info == nullptr || info->channels != numChannels || info->rate != rate;
        if (ended)
            break;
        for (int channel = 0; channel < numChannels; ++channel)
        {
            const auto* source = decoded[vorbisChannelFor (channel, numChannels)];
            std::copy (source, source + got, destination[channel] + written);
        }
        written += (int) got;
    }
    return broken ? -1 : written;
}
