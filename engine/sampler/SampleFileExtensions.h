#pragma once

#include <juce_core/juce_core.h>

// The extensions of the sample files the reader opens, compared case-insensitively ("KICK.WAV" counts),
// for the importers' searches and the file choosers alike.
namespace SampleFileExtensions
{
    // Ogg Vorbis: ".ogg", and ".oga", the Ogg audio file's own.
    const juce::StringArray& oggVorbis();

    bool isSampleFile (const juce::File& file);
    bool isOggVorbis (const juce::File& file);

    // A file chooser's patterns for every sample file: "*.wav;*.aif;…".
    juce::String chooserPatterns();
}
