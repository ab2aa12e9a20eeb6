#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <map>

// Whether each sample file opens as audio (SampleFileReader::opens), asked once per file: an instrument
// names one file from many of its zones, and opening it again for each would cost an import dearly.
class SampleOpenCheck
{
public:
    // Once stopRequested, when given, is set, no file opens: an import cut short ends without reading
    // the rest of its samples, and its caller drops what it made.
    explicit SampleOpenCheck (juce::AudioFormatManager& formatsToUse, const std::atomic<bool>* stopRequestedToUse = nullptr)
        : formats (formatsToUse), stopRequested (stopRequestedToUse)
    {
    }

    bool opens (const juce::File& file);

private:
    juce::AudioFormatManager& formats;
    const std::atomic<bool>* stopRequested;
    std::map<juce::String, bool> opened;
};
