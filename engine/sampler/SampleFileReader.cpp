#include "engine/sampler/SampleFileReader.h"

#include <cmath>

namespace
{
    constexpr unsigned int maxChannels = 64;
    constexpr double maxSampleRate = 768000.0;
}

// Passes reads through to the file, remembering where the first one began and whether one came back short.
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
        if (firstReadPosition < 0)
            firstReadPosition = file->getPosition();
        const auto got = file->read (destination, maxBytes);
        shortRead = shortRead || got < maxBytes;
        return got;
    }

    void startWatching() noexcept
    {
        firstReadPosition = -1;
        shortRead = false;
    }

    juce::int64 firstReadPosition = -1;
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
    fixedFrameSize = dynamic_cast<juce::WavAudioFormat*> (format) != nullptr
                     || dynamic_cast<juce::AiffAudioFormat*> (format) != nullptr;
    if (fixedFrameSize)
        limitLengthToTheFramesHeld (file.getSize());
    stream->startWatching();
}

SampleFileReader::~SampleFileReader() = default;

void SampleFileReader::limitLengthToTheFramesHeld (juce::int64 fileSize)
{
    // Frames are stored one after another from where the reader goes for the first of them, each as
    // wide as the two readers compute it.
    const auto bytesPerFrame = (juce::int64) (reader->numChannels * reader->bitsPerSample / 8);
    if (bytesPerFrame <= 0 || reader->lengthInSamples <= 0)
        return;

    stream->startWatching();
    juce::AudioBuffer<float> firstFrame ((int) reader->numChannels, 1);
    reader->read (&firstFrame, 0, 1, 0, true, true);
    if (stream->firstReadPosition < 0)
        return;

    const auto framesHeld = juce::jmax ((juce::int64) 0, fileSize - stream->firstReadPosition) / bytesPerFrame;
    reader->lengthInSamples = juce::jmin (reader->lengthInSamples, framesHeld);
}

bool SampleFileReader::isTruncated() const noexcept
{
    return fixedFrameSize && stream != nullptr && stream->shortRead;
}

bool SampleFileReader::isPlausible() const noexcept
{
    return reader != nullptr && reader->numChannels >= 1 && reader->numChannels <= maxChannels
           && std::isfinite (reader->sampleRate) && reader->sampleRate >= 1.0 && reader->sampleRate <= maxSampleRate
           && reader->lengthInSamples > 0;
}
