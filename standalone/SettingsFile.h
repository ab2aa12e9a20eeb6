#pragma once

#include <juce_data_structures/juce_data_structures.h>

// The standalone program's settings file, read in the framework's form and written only whole: the
// framework's own writer can leave the file cut short on a full disk while it reports success, and
// it writes whenever a value changed, also while the program is being torn down. This file is
// written only when saveWhole is called, through the one whole-file write; what is not saved when
// the object goes is dropped. Its temporary file carries the file's name (".Ambrel.settings.<random>.tmp"),
// and a new object removes those of saves that were killed.
class SettingsFile : public juce::PropertiesFile
{
public:
    explicit SettingsFile (const juce::PropertiesFile::Options& fileOptions);
    ~SettingsFile() override;

    // Writes every value (a temporary file renamed over the old one, through a link to where it
    // points); when that fails the old file stays as it was and the result names the reason.
    juce::Result saveWhole();
};
