#include "support/TempFolder.h"
#include "support/XErrorTolerance.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include "presets/PresetMigrations.h"

#include <cstdlib>

namespace
{
    // A processor constructed on a fresh data folder installs the factory set (200 rendered loudness
    // measurements); the tests start as a user who already has it. Tests of the install use their own
    // data folders.
    void markFactorySetInstalled (const juce::File& dataHome)
    {
        const auto presets = dataHome.getChildFile ("Ambrel").getChildFile ("Presets");
        presets.createDirectory();
        presets.getChildFile (PresetMigrations::factoryMarker).replaceWithText (PresetMigrations::factoryMarkerText);
    }

    // No test touches the real user folders: the data home and the home folder point into this
    // process's own temporary folder for the whole run.
    void redirectUserFolders (const juce::File& root)
    {
        root.getChildFile ("home").createDirectory();
        root.getChildFile ("data").createDirectory();
        markFactorySetInstalled (root.getChildFile ("data"));
        setenv ("HOME", root.getChildFile ("home").getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_DATA_HOME", root.getChildFile ("data").getFullPathName().toRawUTF8(), 1);
    }
}

int main (int argc, char** argv)
{
    const TempFolder userFolders ("ambrel-tests");
    redirectUserFolders (userFolders.get());
    tolerateXErrors();
    testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
