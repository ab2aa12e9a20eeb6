#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// Writes DrumGizmo kits for tests: a kit file naming instruments, and for each an instrument file
// naming its velocity samples and their audio files. Empty texts leave an attribute out.
namespace drumgizmo_fixture
{
    struct AudioFile
    {
        juce::String channel, file, fileChannel;
    };

    struct Sample
    {
        juce::String power;
        std::vector<AudioFile> audioFiles;
    };

    struct Instrument
    {
        juce::String name, file, mainChannel;
        std::vector<Sample> samples;
    };

    // The kit file, and every instrument file at its path relative to the kit file's folder (unless
    // that path is empty, absolute or names a file that exists already).
    void writeKit (const juce::File& kitFile, const std::vector<Instrument>& instruments);

    // A one-sample instrument in "<folder>/<name>.xml" whose audio file is "samples/<name>.wav" beside it.
    Instrument simpleInstrument (const juce::String& name, const juce::String& folder);

    // Copies a sample of hydrogen-data's GMRockKit (e.g. "Kick-Hard.wav") to the file.
    void copyRockKitSample (const juce::String& name, const juce::File& destination);
}
