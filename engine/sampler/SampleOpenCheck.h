#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <map>

// Whether each sample file opens as audio (SampleFileReader::opens), asked once per file: an instrument
// names one file from many of its zones, and opening it again for each would cost an import dearly.
class SampleOpenCheck
{
public:
    explicit SampleOpenCheck (juce::AudioFormatManager& formatsToUse) : formats (formatsToUse) {}

    bool opens (const juce::File& file);

private:
    juce::AudioFormatManager& formats;
    std::map<juce::String, bool> opened;
};
