#include "platform/FileRecordLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    constexpr int maxReopenAttempts = 16;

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

        // A holder may remove the file before it lets go: a lock on a file no longer at the name keeps
        // nobody out, so the name is opened afresh.
        for (int attempt = 0; attempt < maxReopenAttempts; ++attempt)
        {
            if (handle < 0)
            {
                handle = ::open (file.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
                if (handle < 0)
                {
                    error = "cannot open " + file.getFullPathName() + ": " + juce::String (std::strerror (errno));
                    return Attempt::failed;
                }
            }

            if (const auto result = lockOpenFile(); result != Attempt::locked || isStillAtItsName())
                return result;
            setWholeFileLock (handle, F_UNLCK);
            locked = false;
            ::close (handle);
            handle = -1;
        }
        error = "cannot lock " + file.getFullPathName() + ": it keeps being replaced";
        return Attempt::failed;
    }

    FileRecordLock::Attempt FileRecordLock::lockOpenFile()
    {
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

    bool FileRecordLock::isStillAtItsName() const
    {
        struct stat opened {}, named {};
        return ::fstat (handle, &opened) == 0 && ::stat (file.getFullPathName().toRawUTF8(), &named) == 0
            && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
    }

    bool FileRecordLock::removeFile()
    {
        return locked && isStillAtItsName() && ::unlink (file.getFullPathName().toRawUTF8()) == 0;
    }
}
