#pragma once

#include <juce_core/juce_core.h>

namespace Platform
{
    // A write lock on a whole file that other processes see (a record lock on an open descriptor),
    // taken without waiting, so a caller can tell a lock that another process holds from a file system
    // that cannot lock at all. The lock belongs to the process: it keeps other processes out, not other
    // threads of this one. Released when the object goes.
    class FileRecordLock
    {
    public:
        enum class Attempt { locked, heldElsewhere, failed };

        // Creates the file when it is missing; nothing is locked yet.
        explicit FileRecordLock (const juce::File& lockFile);
        ~FileRecordLock();

        Attempt tryLock();
        // Removes the lock file while the lock is held, so that no lock file outlives its use; a
        // process that opened it meanwhile opens the name afresh. False when not locked or not removed.
        bool removeFile();
        // What went wrong when an attempt failed.
        const juce::String& getError() const noexcept { return error; }

    private:
        Attempt lockOpenFile();
        bool isStillAtItsName() const;

        juce::File file;
        int handle = -1;
        bool locked = false;
        juce::String error;

        JUCE_DECLARE_NON_COPYABLE (FileRecordLock)
    };
}
