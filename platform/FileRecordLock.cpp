#include "platform/FileRecordLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace
{
    bool setWholeFileLock (int handle, short type)
    {
        struct flock range {};
        range.l_type = type;
        range.l_whence = SEEK_SET;
        return ::fcntl (handle, F_SETLK, &range) == 0;
    }
}

namespace Platform
{
    FileRecordLock::FileRecordLock (const juce::File& lockFile) : file (lockFile) {}

    FileRecordLock::~FileRecordLock()
    {
        if (locked)
            setWholeFileLock (handle, F_UNLCK);
        if (handle >= 0)
            ::close (handle);
    }

    FileRecordLock::Attempt FileRecordLock::tryLock()
    {
        if (locked)
            return Attempt::locked;

        if (handle < 0)
        {
            handle = ::open (file.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
            if (handle < 0)
            {
                error = "cannot open " + file.getFullPathName() + ": " + juce::String (std::strerror (errno));
                return Attempt::failed;
            }
        }

        for (;;)
        {
            if (setWholeFileLock (handle, F_WRLCK))
            {
                locked = true;
                return Attempt::locked;
            }
            if (errno == EINTR)
                continue;
            // The two answers that mean another process holds a conflicting lock; anything else
            // (no locks on this file system, no lock records left) will not change by waiting.
            if (errno == EACCES || errno == EAGAIN)
                return Attempt::heldElsewhere;
            error = "cannot lock " + file.getFullPathName() + ": " + juce::String (std::strerror (errno));
            return Attempt::failed;
        }
    }
}
