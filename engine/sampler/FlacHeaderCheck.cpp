/*
 * Walks the FLAC metadata blocks after the four-byte marker and decodes the stream information on
 * the way. Each block starts with a flag byte, whose top bit marks the last block, and a 24-bit
 * big-endian length. The audio frames begin where the walk stops. The bytes from there to the
 * file's end, divided by the smallest possible frame, bound the frames the file holds.
 */
#include "engine/sampler/FlacHeaderCheck.h"

namespace
{
    constexpr auto flacId = HeaderBytes::name ("fLaC");
    constexpr int streamInfoType = 0, invalidType = 127;
    constexpr juce::int64 streamInfoBytes = 34, blockHeaderBytes = 4;
    constexpr int minBitsPerSample = 4, minBlockSize = 16;
    // Frame header (sync, codes, frame number, checksum) and closing checksum; each subframe takes at
    // least its own header byte and one sample.
    constexpr juce::int64 frameOverheadBytes = 8, subframeHeaderBits = 8;

    juce::int64 be24 (HeaderBytes& file, juce::int64 position)
    {
        return ((juce::int64) file.byte (position) << 16) | ((juce::int64) file.byte (position + 1) << 8)
               | (juce::int64) file.byte (position + 2);
    }

    std::optional<SampleFileHeader> readStreamInfo (HeaderBytes& file, juce::int64 body, juce::int64& maxBlockSize,
                                                    juce::int64& declaredFrames)
    {
        maxBlockSize = file.be16 (body + 2);
        // The 64 bits at offset 10 pack the rate (20 bits), channels minus one (3 bits), bits per
        // sample minus one (5 bits) and the total frames (36 bits).
        const auto packed = ((juce::uint64) file.be32 (body + 10) << 32) | file.be32 (body + 14);

        SampleFileHeader header;
        header.sampleRate = (double) (packed >> 44);
        header.channels = (int) ((packed >> 41) & 7) + 1;
        header.bitsPerSample = (int) ((packed >> 36) & 31) + 1;
        declaredFrames = (juce::int64) (packed & ((juce::uint64 (1) << 36) - 1));

        if (! SampleFileHeader::isPlausible (header.channels, header.sampleRate)
            || header.bitsPerSample < minBitsPerSample || maxBlockSize < minBlockSize)
            return std::nullopt;
        return header;
    }
}

namespace FlacHeaderCheck
{
    std::optional<SampleFileHeader> inspect (HeaderBytes& file)
    {
        // name() packs the characters little-endian, so le32 matches the marker's bytes in file
        // order.
        if (file.le32 (0) != flacId)
            return std::nullopt;

        std::optional<SampleFileHeader> header;
        juce::int64 maxBlockSize = 0, declaredFrames = 0;
        auto position = (juce::int64) 4;
        for (auto last = false; ! last;)
        {
            if (! file.holds (position, blockHeaderBytes))
                return std::nullopt;
            const auto flags = file.byte (position);
            const auto type = flags & 0x7f;
            const auto length = be24 (file, position + 1);
            const auto body = position + blockHeaderBytes;
            last = (flags & 0x80) != 0;

            // The stream information comes first, and only once.
            const auto isStreamInfo = type == streamInfoType;
            // Testing against has_value() refuses both a first block that is not stream
            // information and any later one that is.
            if (! file.holds (body, length) || type == invalidType || isStreamInfo == header.has_value())
                return std::nullopt;
            if (isStreamInfo)
            {
                header = length == streamInfoBytes ? readStreamInfo (file, body, maxBlockSize, declaredFrames) : std::nullopt;
                if (! header)
                    return std::nullopt;
            }
            position = body + length;
        }

        // Stereo 16-bit gives 8 + (2 × 24 + 7) / 8 = 14 bytes.
        const auto minFrameBytes = frameOverheadBytes
                                   + (header->channels * (subframeHeaderBits + header->bitsPerSample) + 7) / 8;
        // 1,400 bytes of frames with a maximum block of 4,096 give 100 × 4,096 = 409,600 frames.
        header->framesHeld = (file.size() - position) / minFrameBytes * maxBlockSize;
        // A declared total of 0 sets no bound.
        if (declaredFrames > 0)
            header->framesHeld = juce::jmin (header->framesHeld, declaredFrames);
        return header->framesHeld > 0 ? header : std::nullopt;
    }
}
