#pragma once

// What the sample-file harnesses share: the hostile files the tests keep as seeds, and one input written
// as a file of each format the sample-file gate checks.
#include "support/SampleFixtures.h"

#include <cstdint>
#include <initializer_list>

namespace fuzzing
{
    inline void writeHostileSeeds (const juce::File& corpus)
    {
        int count = 0;
        for (const auto& sample : testing_support::hostileSamples())
            testing_support::writeHostileSample (sample, corpus, "hostile" + juce::String (++count));
    }

    // The formats whose headers the sample-file gate checks itself, and those it decodes to their real end.
    inline const std::initializer_list<const char*> checkedExtensions { ".wav", ".aiff", ".flac" };
    inline const std::initializer_list<const char*> compressedExtensions { ".ogg", ".mp3" };

    // Writes the bytes into the folder as an input file of each format in turn, handing each file on.
    template <typename Visit>
    void asEachSampleFile (const juce::File& folder, const std::uint8_t* data, size_t size, Visit visit,
                           std::initializer_list<const char*> extensions = checkedExtensions)
    {
        for (const auto* extension : extensions)
        {
            const auto file = folder.getChildFile (juce::String ("input") + extension);
            file.replaceWithData (data, size);
            visit (file);
        }
    }
}
