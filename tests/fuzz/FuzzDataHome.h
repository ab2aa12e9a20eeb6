#pragma once

#include "support/FactoryMarker.h"
#include "support/TempFolder.h"

#include <climits>
#include <cstdlib>

namespace fuzzing
{
    // A data home of the harness's own process (the code under test writes presets and reads packs
    // there), set up as for a user who has the factory set, so that a processor constructed there
    // installs nothing. It goes when the process ends normally.
    inline juce::File useScratchDataHome()
    {
        static const auto home = TempFolder::createUnique ("ambrel-fuzz");
        testing_support::markFactorySetInstalled (home);
        setenv ("XDG_DATA_HOME", home.getFullPathName().toRawUTF8(), 1);
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        std::atexit ([] { home.deleteRecursively(); });
        return home;
    }

    // The path with every link resolved, so that a link cannot hide where a file lies; empty when the
    // file does not exist.
    inline juce::String realPathOf (const juce::File& file)
    {
        char resolved[PATH_MAX];
        return ::realpath (file.getFullPathName().toRawUTF8(), resolved) != nullptr ? juce::String (resolved) : juce::String();
    }
}
