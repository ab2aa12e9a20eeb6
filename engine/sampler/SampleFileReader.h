#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

// Opens a sample file with the format its extension names. An uncompressed file (WAV, AIFF) whose data
// ends before the frames its header promises is taken for the frames it holds: its reader would pad
// the rest with silence, and a header that promises gigabytes must not make anyone allocate them.
class SampleFileReader
{
public:
    SampleFileReader (juce::AudioFormatManager& formats, const juce::File& file);
    ~SampleFileReader();

    // Null when no format reads the file. Its length counts only the frames the file holds.
    juce::AudioFormatReader* get() const noexcept { return reader.get(); }

    // True when a reader exists and its header tells of audio that can exist: 1..64 channels, a finite
    // rate of 1 Hz..768 kHz and at least one frame. Sizes computed from a header are trusted only then.
    bool isPlausible() const noexcept;

    // True when a read of an uncompressed file came back short: the file shrank or failed while it was
    // being read, and the reader filled the frames it missed with silence.
    bool isTruncated() const noexcept;

private:
    class WatchedStream;

    void limitLengthToTheFramesHeld (juce::int64 fileSize);

    WatchedStream* stream = nullptr; // owned by the reader
    std::unique_ptr<juce::AudioFormatReader> reader;
    bool fixedFrameSize = false;
};
