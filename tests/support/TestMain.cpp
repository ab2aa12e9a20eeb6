#include "support/TempFolder.h"
#include "support/XErrorTolerance.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include "support/FactoryMarker.h"

#include <cstdlib>

namespace
{
    // No test touches the real user folders: the data home and the home folder point into this
    // process's own temporary folder for the whole run.
    void redirectUserFolders (const juce::File& root)
    {
        root.getChildFile ("home").createDirectory();
        root.getChildFile ("data").createDirectory();
        // Tests of the factory install use data folders of their own.
        testing_support::markFactorySetInstalled (root.getChildFile ("data"));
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
