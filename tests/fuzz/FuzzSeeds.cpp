/*
 * Helpers for writing a seed corpus. If AMBREL_FUZZ_SEEDS is set and non-empty,
 * writeSeedsWhenAsked creates that folder, runs the writer into it and exits the process.
 * writeSeed stores one text file there.
 */
#include "FuzzSeeds.h"

#include <cstdlib>

namespace fuzzing
{
    void writeSeedsWhenAsked (const SeedWriter& writer)
    {
        const auto* folder = std::getenv ("AMBREL_FUZZ_SEEDS");
        if (folder == nullptr || *folder == 0)
            return;

        const juce::File corpus (juce::String::fromUTF8 (folder));
        corpus.createDirectory();
        writer (corpus);
        std::exit (0);
    }

    void writeSeed (const juce::File& corpus, const juce::String& name, const juce::String& text)
    {
        corpus.getChildFile (name).replaceWithText (text);
    }
}
