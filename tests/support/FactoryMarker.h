#pragma once

#include "presets/PresetMigrations.h"

#include <juce_core/juce_core.h>

namespace testing_support
{
    // A processor constructed on a fresh data folder installs the factory set (200 rendered loudness
    // measurements). Test and benchmark programs start as a user who already has it, by writing the
    // set's marker into the presets folder of their data home.
    inline void writeFactoryMarker (const juce::File& presetsFolder)
    {
        presetsFolder.createDirectory();
        presetsFolder.getChildFile (PresetMigrations::factoryMarker).replaceWithText (PresetMigrations::factoryMarkerText);
    }

    inline void markFactorySetInstalled (const juce::File& dataHome)
    {
        writeFactoryMarker (dataHome.getChildFile ("Ambrel").getChildFile ("Presets"));
    }
}
