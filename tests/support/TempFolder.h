#pragma once

#include <juce_core/juce_core.h>

// A folder that belongs to this process alone: created atomically with a unique name (mkdtemp) under
// the system's temporary folder, and deleted with everything in it when the object goes. Tests run as
// parallel processes, so no two of them may ever pick the same folder.
class TempFolder
{
public:
    explicit TempFolder (const juce::String& prefix = "ambrel");
    ~TempFolder();

    TempFolder (const TempFolder&) = delete;
    TempFolder& operator= (const TempFolder&) = delete;

    const juce::File& get() const noexcept { return folder; }
    juce::File child (const juce::String& relativePath) const { return folder.getChildFile (relativePath); }

    // Creates a unique folder that is not deleted automatically (for process-wide roots).
    static juce::File createUnique (const juce::String& prefix);

private:
    juce::File folder;
};
