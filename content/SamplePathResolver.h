#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// Finds the sample file that an instrument names. Paths written on Windows use "\" and may name files
// in another letter case than they have on disk: every element that does not exist as written is
// looked up without regard to case, one element at a time from the instrument's folder. Only regular
// files are found (a FIFO named like a sample would block its reader for ever).
//
// Inside a pack (see PackFolder) no symbolic link is followed and nothing outside the pack folder is
// returned, whatever absolute path or ".." the instrument writes.
class SamplePathResolver
{
public:
    SamplePathResolver (juce::File instrumentFolder, std::optional<juce::File> packFolder);

    // The file at path (absolute, or relative to folder, which is itself relative to the instrument's
    // folder unless absolute); nothing when there is none or it may not be reached.
    std::optional<juce::File> resolve (const juce::String& folder, const juce::String& path) const;

private:
    bool isAcceptedFolder (const juce::File& file) const;
    bool isAcceptedFile (const juce::File& file) const;
    std::optional<juce::File> findChild (const juce::File& parent, const juce::String& name, bool last) const;

    juce::File instrumentFolder;
    std::optional<juce::File> packFolder;
};
