#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

// Opens a sample file with the format its extension names, and tells a complete read from one that
// ran out of data: an uncompressed file whose data ends before the frames its header promises is
// truncated (its reader would quietly pad the missing frames with silence).
class SampleFileReader
{
public:
    SampleFileReader (juce::AudioFormatManager& formats, const juce::File& file);
    ~SampleFileReader();

    // Null when no format reads the file.
    juce::AudioFormatReader* get() const noexcept { return reader.get(); }

    // True when a reader exists and its header tells of audio that can exist: 1..64 channels, a finite
    // rate of 1 Hz..768 kHz and at least one frame. Sizes computed from a header are trusted only then.
    bool isPlausible() const noexcept;

    // True when an uncompressed file's header promises more audio than the file holds, or a read since
    // the file was opened came back short. Checked before reading (to spare the allocation) and after.
    bool isTruncated() const noexcept;

private:
    class WatchedStream;

    WatchedStream* stream = nullptr; // owned by the reader
    std::unique_ptr<juce::AudioFormatReader> reader;
    bool fixedFrameSize = false;
    bool headerOverclaims = false;
};
