#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

// Opens a sample file with the format its extension names, the one way the system reads sample files.
// A WAV, AIFF or FLAC file passes a check of its own header and chunks before the framework's reader
// sees it (HeaderBytes and the three header checks): a file that would make the reader loop, allocate
// beyond the file's size, read past a buffer or decode a format it does not know is refused, and its
// length is cut to the frames the file can hold, since a reader pads what is missing with silence and a
// header that promises gigabytes must not make anyone allocate them. A compressed file (Ogg Vorbis, MP3)
// is chosen by its extension alone and decoded whole by its library, after the Vorbis header check where
// it applies, to its real end or SampleLoader::maxSampleSeconds, whichever comes first: the reader then
// serves the decoded audio, so its length is what the file truly holds. Other formats are opened as they
// are and kept only when their reader tells of 1..64 channels at 1 Hz..768 kHz.
class SampleFileReader
{
public:
    // What a compressed file's decoded audio may take when the caller does not say.
    static constexpr juce::int64 defaultMaxDecodedBytes = (juce::int64) 256 << 20;

    // maxDecodedBytes bounds the memory a compressed file decodes into; a file that needs more is refused
    // and tells so through exceedsMaxDecodedBytes().
    SampleFileReader (juce::AudioFormatManager& formats, const juce::File& file,
                      juce::int64 maxDecodedBytes = defaultMaxDecodedBytes);
    ~SampleFileReader();

    // Whether the file would open as a sample: its header passes its check and a reader or decoder takes
    // it. A compressed file is decoded only to its first frame, so a stream that breaks further in still
    // counts as opening.
    static bool opens (juce::AudioFormatManager& formats, const juce::File& file);

    // Null when the file is refused or no format reads it; otherwise its length is at least one frame
    // and counts only the frames the file holds.
    juce::AudioFormatReader* get() const noexcept { return reader.get(); }

    // Hands the reader over (for a thumbnail that reads it on its own thread).
    std::unique_ptr<juce::AudioFormatReader> release() noexcept;

    // True when a read of an uncompressed file came back short: the file shrank or failed while it was
    // being read, and the reader filled the frames it missed with silence.
    bool isTruncated() const noexcept;

    // True when the file was refused because its decoded audio would take more than was allowed.
    bool exceedsMaxDecodedBytes() const noexcept { return tooManyBytes; }

private:
    class WatchedStream;

    WatchedStream* stream = nullptr; // owned by the reader
    std::unique_ptr<juce::AudioFormatReader> reader;
    bool fixedFrameSize = false;
    bool tooManyBytes = false;
};
