/*
 * Checks a RIFF or RF64 WAVE file through HeaderBytes and returns the channel count, sample rate,
 * sample width, float flag and frames held, or nullopt when the file is unfit. Walk::run reads the
 * 12-byte file header, plus the ds64 chunk for RF64, then hands each chunk to readChunk until the
 * declared or actual end of the file. readChunk sends format, data and list chunks to their own
 * readers and checks sampler and cue counts inline. The readers share Walk's state: readFormat
 * must run first, since readData refuses to run without it and divides by the bytesPerFrame that
 * readFormat sets.
 */
#include "engine/sampler/WavHeaderCheck.h"

namespace
{
    constexpr auto riffId = HeaderBytes::name ("RIFF"), rf64Id = HeaderBytes::name ("RF64"),
                   waveId = HeaderBytes::name ("WAVE"), ds64Id = HeaderBytes::name ("ds64"),
                   formatId = HeaderBytes::name ("fmt "), dataId = HeaderBytes::name ("data"),
                   listId = HeaderBytes::name ("LIST"), adtlId = HeaderBytes::name ("adtl"),
                   samplerId = HeaderBytes::name ("smpl"), cueId = HeaderBytes::name ("cue "),
                   labelId = HeaderBytes::name ("labl"), noteId = HeaderBytes::name ("note"),
                   labelledTextId = HeaderBytes::name ("ltxt");

    // Chunks whose whole declared body the reader takes into memory or walks.
    constexpr juce::uint32 bodyReadIds[] { HeaderBytes::name ("bext"), HeaderBytes::name ("smpl"),
                                           HeaderBytes::name ("inst"), HeaderBytes::name ("INST"),
                                           HeaderBytes::name ("cue "), HeaderBytes::name ("axml"),
                                           HeaderBytes::name ("iXML"), HeaderBytes::name ("LIST"),
                                           HeaderBytes::name ("acid"), HeaderBytes::name ("Trkn") };

    // Format tags from the format chunk's first field; any other tag is refused.
    constexpr int pcmFormat = 1, floatFormat = 3, extensibleFormat = 0xfffe;
    constexpr juce::int64 formatBytes = 16, extensibleFormatBytes = 40, subFormatOffset = 24;
    // A sampler chunk has 36 header bytes with its loop count at body offset 28, then 24 bytes per
    // loop.
    constexpr juce::int64 samplerHeaderBytes = 36, sampleLoopBytes = 24, loopCountOffset = 28;
    constexpr juce::int64 cueHeaderBytes = 4, cuePointBytes = 24;
    constexpr juce::int64 minLabelBytes = 4, minLabelledTextBytes = 20;

    // The sub-formats of an extensible format chunk that the reader decodes, as their 16 bytes read in
    // four little-endian parts.
    struct SubFormat
    {
        juce::uint32 data1;
        juce::uint16 data2, data3;
        juce::uint64 data4;
        bool floatingPoint;
    };
    constexpr SubFormat knownSubFormats[] {
        { 0x00000001, 0x0000, 0x0010, 0x719b3800aa000080ull, false }, // PCM
        { 0x00000003, 0x0000, 0x0010, 0x719b3800aa000080ull, true },  // IEEE float
        { 0x00000001, 0x0721, 0x11d3, 0x000000cac1c84486ull, false }, // ambisonic B-format
    };

    // Chunk bodies are word-aligned, so an odd length is followed by one pad byte: 7 becomes 8,
    // while 8 stays 8.
    juce::int64 padded (juce::int64 length) { return length + (length & 1); }

    class Walk
    {
    public:
        explicit Walk (HeaderBytes& bytes) : file (bytes) {}

        std::optional<SampleFileHeader> run()
        {
            // The first chunk follows the RIFF or RF64 id, the size field and the WAVE form type.
            juce::int64 position = 12;
            juce::uint64 declaredEnd = 0;
            const auto kind = file.le32 (0);
            if (file.le32 (8) != waveId)
                return std::nullopt;
            if (kind == riffId)
            {
                // The RIFF size counts everything after its own id and size field, hence the extra
                // 8 bytes.
                declaredEnd = (juce::uint64) file.le32 (4) + 8;
            }
            else if (kind == rf64Id)
            {
                // The ds64 chunk must come first and hold at least 28 bytes; its 64-bit file size
                // and data size sit at offsets 20 and 28.
                const auto length = (juce::int64) file.le32 (16);
                if (file.le32 (12) != ds64Id || length < 28)
                    return std::nullopt;
                isRf64 = true;
                declaredEnd = (juce::uint64) file.le64 (20) + 8;
                rf64DataBytes = file.le64 (28);
                // Walking resumes after the ds64 body, including its pad byte.
                position = 20 + padded (length);
            }
            else
            {
                return std::nullopt;
            }

            // The walk stops at the declared end or the real end of the file, whichever comes
            // first, so a truncated file is walked only as far as it goes.
            const auto end = (juce::int64) juce::jmin (declaredEnd, (juce::uint64) file.size());
            // Each chunk moves the position on by at least 8 bytes, so the loop ends. Trailing
            // bytes too few for a chunk header are ignored.
            while (position < end && file.holds (position, 8))
            {
                const auto next = readChunk (position);
                if (! next)
                    return std::nullopt;
                position = *next;
            }

            // A file without a format chunk, without a data chunk, or with no whole frame of data
            // is refused.
            if (! hasFormat || ! hasData || header.framesHeld <= 0)
                return std::nullopt;
            return header;
        }

    private:
        // Where the next chunk starts, or nullopt when this one makes the file unfit for the reader.
        std::optional<juce::int64> readChunk (juce::int64 position)
        {
            const auto type = file.le32 (position);
            const auto length = (juce::int64) file.le32 (position + 4);
            const auto body = position + 8;
            // The length is an unsigned 32-bit value, so next never falls behind the body; a next
            // that lies beyond the file ends the walk in run.
            auto next = body + padded (length);

            // Only chunks the reader loads whole must fit inside the file; any other chunk may run
            // past the end.
            if (std::find (std::begin (bodyReadIds), std::end (bodyReadIds), type) != std::end (bodyReadIds)
                && ! file.holds (body, length))
                return std::nullopt;

            auto fits = true;
            if (type == formatId)
                fits = readFormat (body, length);
            else if (type == dataId)
                fits = readData (body, length, next);
            else if (type == samplerId)
                fits = length < loopCountOffset + 4
                       || samplerHeaderBytes + file.le32 (body + loopCountOffset) * sampleLoopBytes <= length;
            else if (type == cueId)
                fits = length < cueHeaderBytes || cueHeaderBytes + file.le32 (body) * cuePointBytes <= length;
            else if (type == listId)
                fits = readList (body, length);
            return fits ? std::optional<juce::int64> (next) : std::nullopt;
        }

        bool readFormat (juce::int64 body, juce::int64 length)
        {
            // A second format chunk, or one after the data chunk, is refused; this enforces the
            // one-format-before-data order.
            if (hasFormat || hasData || length < formatBytes)
                return false;
            hasFormat = true;

            const auto format = (int) file.le16 (body);
            header.channels = (int) file.le16 (body + 2);
            // The rate is read as signed, so a stored value with its top bit set comes out
            // negative rather than above two billion.
            header.sampleRate = (double) (juce::int32) file.le32 (body + 4);
            header.bitsPerSample = (int) file.le16 (body + 14);

            if (format == extensibleFormat)
            {
                if (length < extensibleFormatBytes)
                    return false;
                // The 16-byte sub-format sits at body offset 24 and is compared in four
                // little-endian parts against the table.
                const auto sub = body + subFormatOffset;
                const auto known = std::find_if (std::begin (knownSubFormats), std::end (knownSubFormats),
                                                 [&] (const SubFormat& s)
                                                 {
                                                     return file.le32 (sub) == s.data1 && file.le16 (sub + 4) == s.data2
                                                            && file.le16 (sub + 6) == s.data3
                                                            && (juce::uint64) file.le64 (sub + 8) == s.data4;
                                                 });
                if (known == std::end (knownSubFormats))
                    return false;
                header.floatingPoint = known->floatingPoint;
            }
            else if (format == floatFormat)
            {
                header.floatingPoint = true;
            }
            else if (format != pcmFormat)
            {
                return false;
            }

            if (! SampleFileHeader::isPlausible (header.channels, header.sampleRate)
                || ! SampleFileHeader::isDecodedWidth (header.bitsPerSample, header.floatingPoint))
                return false;
            // For example, 2 channels of 24 bits give 6 bytes per frame.
            bytesPerFrame = header.channels * header.bitsPerSample / 8;
            return true;
        }

        bool readData (juce::int64 body, juce::int64 length, juce::int64& next)
        {
            // A data chunk before any format chunk, or a second data chunk, is refused.
            if (! hasFormat || hasData)
                return false;
            hasData = true;

            // An RF64 file keeps its data size in the ds64 chunk, where the reader takes it from.
            auto declared = length;
            // With a ds64 size of 0, next stays at the 32-bit length; with a larger size, the walk
            // skips the whole data from ds64.
            if (isRf64)
            {
                declared = rf64DataBytes;
                if (declared > 0)
                    next = body + padded (declared);
            }
            // The declared size is capped at what actually follows the body: with 6-byte frames,
            // 6000 declared bytes but only 3000 present give 500 frames.
            header.framesHeld = juce::jmin (declared, file.size() - body) / bytesPerFrame;
            return true;
        }

        // The reader walks an associated-data list item by item: every item must lie within the list and be
        // long enough for the fields the reader takes from it (a shorter one makes it read to the end of
        // the file, once per item).
        bool readList (juce::int64 body, juce::int64 length)
        {
            // The list needs 4 bytes for its list type; a list of any other type than adtl passes
            // without a walk.
            if (length < 4)
                return false;
            if (file.le32 (body) != adtlId)
                return true;

            // The reader walks the list up to its padded end: a pad byte missing at the end of the file
            // would leave it reading nothing for ever.
            const auto end = body + padded (length);
            if (end > file.size())
                return false;

            // Each item needs an 8-byte header, and its padded body must end within the list; an
            // item of length 5 at position p ends at p + 14.
            for (auto position = body + 4; position < end;)
            {
                if (position + 8 > end)
                    return false;
                const auto type = file.le32 (position);
                const auto itemLength = (juce::int64) file.le32 (position + 4);
                const auto itemEnd = position + 8 + padded (itemLength);
                if (itemEnd > end)
                    return false;
                if ((type == labelId || type == noteId) && itemLength < minLabelBytes)
                    return false;
                if (type == labelledTextId && itemLength < minLabelledTextBytes)
                    return false;
                position = itemEnd;
            }
            return true;
        }

        // header is filled field by field as the chunks arrive and is returned only once run's
        // final checks pass.
        HeaderBytes& file;
        SampleFileHeader header;
        bool isRf64 = false, hasFormat = false, hasData = false;
        juce::int64 rf64DataBytes = 0;
        int bytesPerFrame = 0;
    };
}

namespace WavHeaderCheck
{
    // A fresh Walk for each call, so no state carries over from one file to the next.
    std::optional<SampleFileHeader> inspect (HeaderBytes& file)
    {
        return Walk (file).run();
    }
}
