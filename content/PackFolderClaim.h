#pragma once

#include "platform/FileRecordLock.h"

#include <juce_core/juce_core.h>

#include <optional>

// Keeps a second download out of a pack folder while one runs: the two would share one archive file
// and delete each other's files. Threads of this process are kept apart by a set of busy folders;
// other processes (the standalone program and a host, or two hosts, share the Instruments folder) by
// a record lock on a lock file beside the pack folder, which the system drops when a process dies.
// A lock file found unlocked is a dead download's: what it left beside the pack folder may go.
class PackFolderClaim
{
public:
    PackFolderClaim (const juce::File& instrumentsFolder, const juce::String& folderName);
    ~PackFolderClaim();

    bool isHeld() const noexcept { return held; }
    // Not held because another download holds the folder; otherwise the lock file could not be made
    // or locked (a full volume, a folder the user may not write, a folder of the lock file's name).
    bool isBusy() const noexcept { return busy; }

    // Once nothing of the download is left beside the pack folder, its lock file goes with the claim
    // (the lock re-checks the name it holds, so a process that opened the file meanwhile is not fooled).
    void removeLockFileOnRelease() noexcept { removeLockFile = true; }

    static juce::File lockFileFor (const juce::File& instrumentsFolder, const juce::String& folderName);

private:
    juce::File packFolder;
    std::optional<Platform::FileRecordLock> processLock;
    bool claimedInProcess = false;
    bool held = false;
    bool busy = false;
    bool removeLockFile = false;

    JUCE_DECLARE_NON_COPYABLE (PackFolderClaim)
};
