#include "engine/sampler/SampleFileReader.h"

#include <cmath>

namespace
{
    constexpr unsigned int maxChannels = 64;
    constexpr double maxSampleRate = 768000.0;
}

// Passes reads through to the file and remembers whether one came back short.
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
        shortRead = shortRead || got < maxBytes;
        return got;
    }

    bool shortRead = false;

private:
    std::unique_ptr<juce::FileInputStream> file;
};

SampleFileReader::SampleFileReader (juce::AudioFormatManager& formats, const juce::File& file)
{
    // Only the format that the extension names may read the file: a lenient decoder must not
    // "find" audio in a damaged file of another type.
    auto* format = formats.findFormatForFileExtension (file.getFileExtension());
    if (format == nullptr || ! file.existsAsFile())
        return;

    auto input = file.createInputStream();
    if (input == nullptr || input->failedToOpen())
        return;

    auto watched = std::make_unique<WatchedStream> (std::move (input));
    auto* watchedStream = watched.get();
    reader.reset (format->createReaderFor (watched.release(), true));
    if (reader == nullptr)
        return;

    stream = watchedStream;
    stream->shortRead = false;
    fixedFrameSize = dynamic_cast<juce::WavAudioFormat*> (format) != nullptr
                     || dynamic_cast<juce::AiffAudioFormat*> (format) != nullptr;
    const auto bytesPerFrame = (juce::int64) reader->numChannels * (juce::int64) (reader->bitsPerSample / 8);
    headerOverclaims = reader->lengthInSamples > file.getSize() / juce::jmax (bytesPerFrame, (juce::int64) 1);
}

SampleFileReader::~SampleFileReader() = default;

bool SampleFileReader::isTruncated() const noexcept
{
    return fixedFrameSize && (headerOverclaims || (stream != nullptr && stream->shortRead));
}

bool SampleFileReader::isPlausible() const noexcept
{
    return reader != nullptr && reader->numChannels >= 1 && reader->numChannels <= maxChannels
           && std::isfinite (reader->sampleRate) && reader->sampleRate >= 1.0 && reader->sampleRate <= maxSampleRate
           && reader->lengthInSamples > 0;
}
