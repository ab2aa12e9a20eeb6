#pragma once

#include <juce_core/juce_core.h>

// Holds a lock across processes on a lock file in the presets folder for as long as it lives. The
// standalone program and a host (or a host's scanning and playing instances) share the folder and may
// start at the same moment; the jobs that rewrite the folder at start-up run under this lock.
// The lock belongs to the process (a file record lock): it keeps other processes out, not other
// threads of this one.
class PresetFolderLock
{
public:
    // Waits up to the timeout for the lock; isHeld tells whether it came.
    explicit PresetFolderLock (const juce::File& presetsFolder, int timeoutMilliseconds = defaultTimeoutMilliseconds);
    ~PresetFolderLock();

    bool isHeld() const noexcept { return held; }

    static constexpr int defaultTimeoutMilliseconds = 5000;
    static constexpr const char* lockFileName = ".folder.lock";

private:
    juce::InterProcessLock lock;
    bool held = false;

    JUCE_DECLARE_NON_COPYABLE (PresetFolderLock)
};
