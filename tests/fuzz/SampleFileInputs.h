#pragma once

// What the sample-file harnesses share: the hostile files the tests keep as seeds, and one input written
// as a file of each format the sample-file gate checks.
#include "support/SampleFixtures.h"

#include <cstdint>

namespace fuzzing
{
    inline void writeHostileSeeds (const juce::File& corpus)
    {
        int count = 0;
        for (const auto& sample : testing_support::hostileSamples())
            testing_support::writeHostileSample (sample, corpus, "hostile" + juce::String (++count));
    }

    // Writes the bytes into the folder as input.wav, input.aiff and input.flac in turn, handing each file on.
    template <typename Visit>
    void asEachSampleFile (const juce::File& folder, const std::uint8_t* data, size_t size, Visit visit)
    {
        for (const auto* extension : { ".wav", ".aiff", ".flac" })
        {
            const auto file = folder.getChildFile (juce::String ("input") + extension);
            file.replaceWithData (data, size);
            visit (file);
        }
    }
}
