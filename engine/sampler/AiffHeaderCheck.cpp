/*
 * Checks an AIFF or AIFF-C header before the framework's reader sees it. Walk steps from chunk to
 * chunk within the FORM size and records what COMM and SSND declare in its flags and header. Each
 * metadata chunk gets a fitting test, and any failed test ends the walk with nullopt. A header is
 * returned only when both COMM and SSND were seen and at least one whole frame lies in the file.
 */
#include "engine/sampler/AiffHeaderCheck.h"

namespace
{
    constexpr auto formId = HeaderBytes::name ("FORM"), aiffId = HeaderBytes::name ("AIFF"),
                   aifcId = HeaderBytes::name ("AIFC"), versionId = HeaderBytes::name ("FVER"),
                   commonId = HeaderBytes::name ("COMM"), soundId = HeaderBytes::name ("SSND"),
                   markerId = HeaderBytes::name ("MARK"), commentId = HeaderBytes::name ("COMT"),
                   categoryId = HeaderBytes::name ("cate");

    // Chunks whose declared body the reader takes into memory or walks.
    constexpr juce::uint32 bodyReadIds[] { HeaderBytes::name ("MARK"), HeaderBytes::name ("COMT"),
                                           HeaderBytes::name ("INST"), HeaderBytes::name ("basc"),
                                           HeaderBytes::name ("cate") };

    // Compression types of AIFF-C that the reader decodes, and whether they are float.
    constexpr std::pair<juce::uint32, bool> knownCompressions[] {
        { HeaderBytes::name ("NONE"), false }, { HeaderBytes::name ("twos"), false },
        { HeaderBytes::name ("sowt"), false }, { HeaderBytes::name ("fl32"), true }, { HeaderBytes::name ("FL32"), true }
    };

    // A version in this list lets the walk go on; any other stops it.
    constexpr juce::uint32 knownVersions[] { 0, 0xa2805140 };
    // COMM holds channels (2 bytes), frames (4), bits (2) and an 80-bit rate (10), which makes 18
    // bytes, and AIFF-C adds a 4-byte compression type. A marker's fixed part is id (2), position
    // (4) and name length (1); a comment's is time (4), marker id (2) and text length (2).
    constexpr juce::int64 commonBytes = 18, commonWithCompressionBytes = 22;
    constexpr juce::int64 markerFixedBytes = 7, commentFixedBytes = 8;
    constexpr juce::int64 categoryHeaderBytes = 4;
    constexpr int extendedExponentBias = 16414;

    bool isUpper (juce::uint8 c) { return c >= 'A' && c <= 'Z'; }
    bool isLower (juce::uint8 c) { return c >= 'a' && c <= 'z'; }

    class Walk
    {
    public:
        explicit Walk (HeaderBytes& bytes) : file (bytes) {}

        std::optional<SampleFileHeader> run()
        {
            const auto kind = file.le32 (8);
            if (file.le32 (0) != formId || (kind != aiffId && kind != aifcId))
                return std::nullopt;

            // The FORM size is read as signed. A size with its top bit set gives an end below 12,
            // so the loop never runs and the file is refused for lacking COMM.
            const auto end = 8 + (juce::int64) (juce::int32) file.be32 (4);
            for (juce::int64 position = 12; position < end && file.holds (position, 8);)
            {
                const auto type = file.le32 (position);
                const auto length = (juce::int64) file.be32 (position + 4);
                const auto body = position + 8;
                const auto chunkEnd = body + length;

                // These chunks must lie wholly in the file, whatever their own test finds.
                if (std::find (std::begin (bodyReadIds), std::end (bodyReadIds), type) != std::end (bodyReadIds)
                    && ! file.holds (body, length))
                    return std::nullopt;

                auto fits = true;
                if (type == versionId)
                {
                    hasVersion = true;
                    const auto version = file.be32 (body);
                    if (std::find (std::begin (knownVersions), std::end (knownVersions), version) == std::end (knownVersions))
                        break; // where the reader stops looking
                }
                else if (type == commonId)
                    fits = readCommon (body, length);
                else if (type == soundId)
                    fits = readSound (body, length);
                else if (type == markerId)
                    fits = markersFit (body, chunkEnd);
                else if (type == commentId)
                    fits = commentsFit (body, chunkEnd);
                else if (type == categoryId)
                    fits = categoryIsReadable (length, chunkEnd);
                else if (hasVersion && hasCommon && hasSound)
                    break;

                if (! fits)
                    return std::nullopt;
                // Chunks are padded to an even size, so a chunk ending at 27 is followed by the
                // next at 28.
                position = chunkEnd + (chunkEnd & 1);
            }

            if (! hasCommon || ! hasSound || header.framesHeld <= 0)
                return std::nullopt;
            return header;
        }

    private:
        bool readCommon (juce::int64 body, juce::int64 length)
        {
            // A second COMM, or a COMM after SSND, is refused, so that framesHeld always rests on
            // the one COMM that came before SSND.
            if (hasCommon || hasSound || length < commonBytes || ! file.holds (body, commonBytes))
                return false;
            hasCommon = true;

            header.channels = (int) file.be16 (body);
            declaredFrames = (juce::int32) file.be32 (body + 2);
            header.bitsPerSample = (int) file.be16 (body + 6);

            // The rate as the reader takes it from the 80-bit float: exponents it does not read refuse the file.
            const auto exponentHigh = file.byte (body + 8), exponentLow = file.byte (body + 9);
            // The exponent must be 0x4000 to 0x401c, which keeps the shift below between 2 and 30.
            // For 44100 Hz the exponent is 0x400E and the mantissa's top word 0xAC440000; shifting
            // by 16414 − 16398 = 16 gives 0xAC44 = 44100.
            if (exponentHigh != 0x40 || exponentLow > 0x1c)
                return false;
            header.sampleRate = (double) (file.be32 (body + 10) >> (extendedExponentBias - file.be16 (body + 8)));

            // A COMM of 19 to 21 bytes is refused. One of 22 or more must name a compression type
            // the reader decodes, and that type also sets whether the samples are float.
            if (length > commonBytes)
            {
                if (length < commonWithCompressionBytes)
                    return false;
                const auto compression = file.le32 (body + commonBytes);
                const auto known = std::find_if (std::begin (knownCompressions), std::end (knownCompressions),
                                                 [compression] (const auto& c) { return c.first == compression; });
                if (known == std::end (knownCompressions))
                    return false;
                header.floatingPoint = known->second;
            }

            if (! SampleFileHeader::isPlausible (header.channels, header.sampleRate) || declaredFrames <= 0
                || ! SampleFileHeader::isDecodedWidth (header.bitsPerSample, header.floatingPoint))
                return false;
            bytesPerFrame = header.channels * header.bitsPerSample / 8;
            return true;
        }

        bool readSound (juce::int64 body, juce::int64 length)
        {
            if (! hasCommon || hasSound || ! file.holds (body, 4))
                return false;
            hasSound = true;

            // The offset is read as signed, so 0x80000000 or above is refused. The data starts
            // past the chunk's first 8 bytes plus the offset.
            const auto offset = (juce::int32) file.be32 (body);
            const auto dataStart = body + 8 + (juce::int64) offset;
            if (offset < 0 || dataStart > file.size())
                return false;
            // This takes the least of three counts. For example, 1000 declared frames, a 2008-byte
            // chunk and 1500 bytes left in the file, with 4-byte frames, give min(1000, 502, 375)
            // = 375.
            header.framesHeld = juce::jmin (declaredFrames, length / bytesPerFrame, (file.size() - dataStart) / bytesPerFrame);
            return true;
        }

        // A count, then entries of fixed fields and a counted text padded to an even size; every entry
        // within the chunk.
        template <typename TextBytes>
        bool entriesFit (juce::int64 body, juce::int64 chunkEnd, juce::int64 fixedBytes, TextBytes textBytes)
        {
            // Fewer than 2 bytes leave no room for the count. A count larger than the chunk can
            // hold fails at the first entry that would end past chunkEnd.
            if (chunkEnd - body < 2)
                return false;
            auto position = body + 2;
            for (int i = file.be16 (body); --i >= 0;)
            {
                if (position + fixedBytes > chunkEnd)
                    return false;
                position += fixedBytes + textBytes (position);
                if (position > chunkEnd)
                    return false;
            }
            return true;
        }

        // Markers: an id, a position and a name whose length byte counts towards the even size.
        bool markersFit (juce::int64 body, juce::int64 chunkEnd)
        {
            return entriesFit (body, chunkEnd, markerFixedBytes, [this] (juce::int64 position)
            {
                // The length byte is the last of the 7 fixed bytes, and the length byte plus the
                // name is padded to even. So a 4-character name takes 5 further bytes and a
                // 3-character name takes 3.
                const auto length = (juce::int64) file.byte (position + markerFixedBytes - 1);
                return length + ((length & 1) == 0 ? 1 : 0);
            });
        }

        // Comments: a time, a marker id and a text of a 16-bit length.
        bool commentsFit (juce::int64 body, juce::int64 chunkEnd)
        {
            return entriesFit (body, chunkEnd, commentFixedBytes, [this] (juce::int64 position)
            {
                const auto length = (juce::int64) file.be16 (position + commentFixedBytes - 2);
                return length + (length & 1);
            });
        }

        // The reader tests up to three bytes for a tag wherever its walk lands, the last two positions too:
        // a category ending in what could begin a tag would make it read past its copy of the chunk.
        bool categoryIsReadable (juce::int64 length, juce::int64 chunkEnd)
        {
            // Only bytes after the first 4 are tested. A body ending in 'A' or 'Ab' is refused and
            // one ending in 'ab' passes; with a single byte past the 4, only that byte counts.
            if (length < categoryHeaderBytes)
                return false;
            if (length == categoryHeaderBytes)
                return true;
            const auto last = file.byte (chunkEnd - 1);
            const auto beforeLast = length > categoryHeaderBytes + 1 ? file.byte (chunkEnd - 2) : (juce::uint8) 0;
            return ! isUpper (last) && ! (isUpper (beforeLast) && isLower (last));
        }

        HeaderBytes& file;
        SampleFileHeader header;
        bool hasVersion = false, hasCommon = false, hasSound = false;
        // COMM's frame count, read as signed 32-bit and kept apart from header.framesHeld until
        // SSND bounds it.
        juce::int64 declaredFrames = 0;
        int bytesPerFrame = 0;
    };
}

namespace AiffHeaderCheck
{
    std::optional<SampleFileHeader> inspect (HeaderBytes& file)
    {
        // A fresh Walk is built for each call, so no flag carries over between files.
        return Walk (file).run();
    }
}
