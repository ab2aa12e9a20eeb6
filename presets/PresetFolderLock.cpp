#include "presets/PresetFolderLock.h"

// The framework takes an absolute path as the lock file itself instead of a name in its own lock folder.
PresetFolderLock::PresetFolderLock (const juce::File& presetsFolder, int timeoutMilliseconds)
    : lock (presetsFolder.getChildFile (lockFileName).getFullPathName())
{
    held = lock.enter (timeoutMilliseconds);
}

PresetFolderLock::~PresetFolderLock()
{
    if (held)
        lock.exit();
}
