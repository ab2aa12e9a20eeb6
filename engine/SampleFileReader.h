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

    // True when, since the file was opened, an uncompressed file delivered fewer bytes than were asked for.
    bool ranShort() const noexcept;

private:
    class WatchedStream;

    WatchedStream* stream = nullptr; // owned by the reader
    std::unique_ptr<juce::AudioFormatReader> reader;
    bool fixedFrameSize = false;
};
