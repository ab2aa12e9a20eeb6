/*
 * Chooses a path by extension. Ogg and MP3 files are decoded whole into a DecodedSampleReader, and
 * any other file goes to the format registered for its extension. For WAV, AIFF and FLAC a header
 * check runs first over HeaderBytes; the stream is then rewound, wrapped in a WatchedStream and
 * given to the framework reader, whose length is cut to the header's framesHeld. A reader is kept
 * only with plausible channels and rate, at least one frame and, where checked, values matching
 * its header. The kept stream pointer then lets isTruncated report short reads.
 */
#include "engine/sampler/SampleFileReader.h"
#include "engine/sampler/AiffHeaderCheck.h"
#include "engine/sampler/DecodedSampleReader.h"
#include "engine/sampler/FlacHeaderCheck.h"
#include "engine/sampler/Mpg123Decoder.h"
#include "engine/sampler/SampleFileExtensions.h"
#include "engine/sampler/SampleLoader.h"
#include "engine/sampler/VorbisDecoder.h"
#include "engine/sampler/VorbisHeaderCheck.h"
#include "engine/sampler/WavHeaderCheck.h"
#include "platform/FileKind.h"

#include <optional>

namespace
{
    using HeaderCheck = std::optional<SampleFileHeader> (*) (HeaderBytes&);

    // Tells the format's class by dynamic_cast, since the manager hands back only the base.
    template <typename Format>
    bool is (const juce::AudioFormat& format) { return dynamic_cast<const Format*> (&format) != nullptr; }

    HeaderCheck headerCheckFor (const juce::AudioFormat& format)
    {
        if (is<juce::WavAudioFormat> (format))
            return WavHeaderCheck::inspect;
        if (is<juce::AiffAudioFormat> (format))
            return AiffHeaderCheck::inspect;
        if (is<juce::FlacAudioFormat> (format))
            return FlacHeaderCheck::inspect;
        // Formats without a check of their own are opened unchecked.
        return nullptr;
    }

    // Opens an Ogg file's decoder once every Vorbis header in the part of the file it may read has passed.
    std::unique_ptr<CompressedSampleDecoder> openVorbis (std::unique_ptr<juce::InputStream> input)
    {
        // The check reads through the stream, so the stream must be rewound. The subregion then
        // confines the decoder to the first VorbisHeaderCheck::maxBytes, the part the check
        // covered, and owns and deletes the input.
        if (! VorbisHeaderCheck::passes (*input) || ! input->setPosition (0))
            return nullptr;
        return VorbisDecoder::open (std::make_unique<juce::SubregionStream> (input.release(), 0, VorbisHeaderCheck::maxBytes, true));
    }

    using DecoderOpener = std::unique_ptr<CompressedSampleDecoder> (*) (std::unique_ptr<juce::InputStream>);

    DecoderOpener compressedOpenerFor (const juce::File& file)
    {
        if (SampleFileExtensions::isOggVorbis (file))
            return openVorbis;
        if (file.getFileExtension().equalsIgnoreCase (".mp3"))
            return Mpg123Decoder::open;
        return nullptr;
    }

    std::unique_ptr<CompressedSampleDecoder> openDecoder (DecoderOpener opener, const juce::File& file)
    {
        // Files the platform check refuses, and streams that fail to open, give null before any
        // library sees them.
        if (! Platform::isRegularFileOrLinkToOne (file))
            return nullptr;
        auto input = file.createInputStream();
        if (input == nullptr || input->failedToOpen())
            return nullptr;
        return opener (std::move (input));
    }

    std::unique_ptr<juce::AudioFormatReader> decodeCompressed (DecoderOpener opener, const juce::File& file,
                                                               juce::int64 maxBytes, bool& tooManyBytes)
    {
        const auto decoder = openDecoder (opener, file);
        if (decoder == nullptr)
            return nullptr;

        auto refusal = DecodedSampleReader::Refusal::none;
        // Rounded up: at 44,100 Hz, a limit of 30 seconds would give 1,323,000 frames.
        const auto maxFrames = (juce::int64) std::ceil (decoder->getSampleRate() * SampleLoader::maxSampleSeconds);
        auto decoded = DecodedSampleReader::decode (*decoder, maxFrames, maxBytes, refusal);
        // Only a byte refusal sets the flag; any other failure leaves it false.
        tooManyBytes = refusal == DecodedSampleReader::Refusal::tooManyBytes;
        return decoded;
    }

    // A reader that came to other values than the header check walked the file another way: it is not
    // trusted with it.
    bool agrees (const juce::AudioFormatReader& reader, const SampleFileHeader& header)
    {
        return (int) reader.numChannels == header.channels && (int) reader.bitsPerSample == header.bitsPerSample
               && reader.sampleRate == header.sampleRate && reader.usesFloatingPointData == header.floatingPoint;
    }
}

// Passes reads through to the file, remembering whether one came back short.
class SampleFileReader::WatchedStream : public juce::InputStream
{
public:
    explicit WatchedStream (std::unique_ptr<juce::FileInputStream> source) : file (std::move (source)) {}

    juce::int64 getTotalLength() override { return file->getTotalLength(); }
    bool isExhausted() override { return file->isExhausted(); }
    juce::int64 getPosition() override { return file->getPosition(); }
    bool setPosition (juce::int64 newPosition) override { return file->setPosition (newPosition); }

    int read (void* destination, int maxBytes) override
    {
        const auto got = file->read (destination, maxBytes);
        // Sticky: one short read keeps the flag set until the owner clears it.
        shortRead = shortRead || got < maxBytes;
        return got;
    }

    bool shortRead = false;

private:
    std::unique_ptr<juce::FileInputStream> file;
};

SampleFileReader::SampleFileReader (juce::AudioFormatManager& formats, const juce::File& file, juce::int64 maxDecodedBytes)
{
    if (const auto opener = compressedOpenerFor (file))
    {
        // A compressed file never falls back to a framework reader, even when decoding fails.
        reader = decodeCompressed (opener, file, maxDecodedBytes, tooManyBytes);
        return;
    }

    // Only the format that the extension names may read the file: a lenient decoder must not
    // "find" audio in a damaged file of another type.
    auto* format = formats.findFormatForFileExtension (file.getFileExtension());
    if (format == nullptr || ! Platform::isRegularFileOrLinkToOne (file))
        return;

    auto input = file.createInputStream();
    if (input == nullptr || input->failedToOpen())
        return;

    std::optional<SampleFileHeader> header;
    const auto check = headerCheckFor (*format);
    if (check != nullptr)
    {
        {
            // Kept in its own scope so the buffered view is gone before the input is rewound and
            // handed on, because its reads have moved the input's position.
            HeaderBytes bytes (*input);
            header = check (bytes);
        }
        if (! header || ! input->setPosition (0))
            return;
    }

    auto watched = std::make_unique<WatchedStream> (std::move (input));
    auto* watchedStream = watched.get();
    // Given true, the format deletes the stream when it cannot open it; otherwise the reader owns
    // the stream.
    reader.reset (format->createReaderFor (watched.release(), true));
    if (reader == nullptr)
        return;

    if (header)
        reader->lengthInSamples = juce::jmin (reader->lengthInSamples, header->framesHeld);
    if (! SampleFileHeader::isPlausible (reader->numChannels, reader->sampleRate) || reader->lengthInSamples <= 0
        || (header && ! agrees (*reader, *header)))
    {
        reader.reset();
        return;
    }

    stream = watchedStream;
    // Creating the reader read the file's header, possibly short, so only later sample reads
    // count.
    stream->shortRead = false;
    // Only WAV and AIFF can report truncation; for every other format isTruncated stays false.
    fixedFrameSize = is<juce::WavAudioFormat> (*format) || is<juce::AiffAudioFormat> (*format);
}

SampleFileReader::~SampleFileReader() = default;

bool SampleFileReader::opens (juce::AudioFormatManager& formats, const juce::File& file)
{
    if (const auto opener = compressedOpenerFor (file))
    {
        // Headers alone (an encoder given no audio) open the decoder, yet the reader refuses what decodes
        // to nothing: the first frame must come.
        const auto decoder = openDecoder (opener, file);
        if (decoder == nullptr)
            return false;
        juce::AudioBuffer<float> firstFrame (decoder->getNumChannels(), 1);
        // decode gives -1 for a broken stream and 0 when nothing decodes, and both count as
        // refusals.
        return decoder->decode (firstFrame.getArrayOfWritePointers(), 1) == 1;
    }
    // Builds a full reader, header check included, and discards it.
    return SampleFileReader (formats, file).get() != nullptr;
}

std::unique_ptr<juce::AudioFormatReader> SampleFileReader::release() noexcept
{
    // The stream leaves with the reader, so the pointer is dropped and isTruncated turns false.
    stream = nullptr;
    return std::move (reader);
}

bool SampleFileReader::isTruncated() const noexcept
{
    return fixedFrameSize && stream != nullptr && stream->shortRead;
}
