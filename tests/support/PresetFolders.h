#pragma once

#include "support/ScopedEnvironment.h"
#include "support/TempFolder.h"

#include <juce_core/juce_core.h>

namespace testing_support
{
    // Empties the presets folder of the test's data home the way a user finds it who has the factory set
    // and deleted every preset: a processor constructed on it installs nothing. Returns the folder.
    juce::File emptyPresetsFolder();

    // Whether a file in the presets folder is one of the folder's own marker or lock files.
    bool isFolderBookkeeping (const juce::File& file);

    // A data home of this test's own for as long as it lives, with an empty presets folder that either
    // holds the factory set's marker (a processor constructed on it installs nothing) or is brand new.
    class FreshDataHome
    {
    public:
        enum class FactorySet { installed, missing };

        explicit FreshDataHome (FactorySet factorySet = FactorySet::installed);

        const juce::File& get() const noexcept { return home.get(); }
        juce::File presetsFolder() const;

    private:
        TempFolder home { "ambrel-data" };
        ScopedEnvironment dataHome;
    };
}
