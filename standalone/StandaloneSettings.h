#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

// Where the standalone program keeps its audio setup and the instrument's state between sessions:
// the framework's settings file, ~/.config/Ambrel.settings. The framework reads that name at start
// whatever it is, and a FIFO there would block the start in its open for ever, before any window: a
// name that holds something other than a regular file is passed over with a log line, and the
// settings then last for the session only.
class StandaloneSettings
{
public:
    static juce::PropertiesFile::Options fileOptions();

    // The settings file (a SettingsFile) when it is a regular file (or a link to one) or missing; else
    // settings in memory.
    static std::unique_ptr<juce::PropertySet> open (const juce::PropertiesFile::Options& options = fileOptions());
};
