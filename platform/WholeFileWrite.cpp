#include "platform/WholeFileWrite.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform
{
    namespace
    {
        constexpr int temporaryNameAttempts = 16;

        WriteCall& replacementWrite()
        {
            static WriteCall call;
            return call;
        }

        ssize_t writeSome (int descriptor, const void* data, size_t size)
        {
            if (const auto& call = replacementWrite())
                return call (descriptor, data, size);
            return ::write (descriptor, data, size);
        }

        juce::Result failure (int error)
        {
            if (error == ENOSPC || error == EDQUOT)
                return juce::Result::fail ("the disk is full");
            if (error == EROFS)
                return juce::Result::fail ("the disk is read-only");
            if (error == EACCES || error == EPERM)
                return juce::Result::fail ("permission denied");
            return juce::Result::fail (juce::String (std::strerror (error)).toLowerCase());
        }

        // A write that takes fewer bytes than asked says nothing of why; the next one, on a full disk,
        // fails with ENOSPC. A write that takes nothing at all and reports no error counts as a full disk.
        juce::Result writeAll (int descriptor, const char* bytes, size_t size)
        {
            while (size > 0)
            {
                const auto written = writeSome (descriptor, bytes, size);
                if (written < 0 && errno == EINTR)
                    continue;
                if (written < 0)
                    return failure (errno);
                if (written == 0)
                    return failure (ENOSPC);
                bytes += written;
                size -= (size_t) written;
            }
            return juce::Result::ok();
        }

        class TemporaryFile
        {
        public:
            TemporaryFile (const juce::File& folder, mode_t permissions)
            {
                for (int attempt = 0; attempt < temporaryNameAttempts && descriptor < 0; ++attempt)
                {
                    path = folder.getFullPathName() + "/." + juce::String::toHexString (juce::Random::getSystemRandom().nextInt())
                           + ".tmp";
                    descriptor = ::open (path.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, permissions);
                    error = descriptor < 0 ? errno : 0;
                    if (error != EEXIST)
                        break;
                }
                // Locked until renamed or removed, through a descriptor of its own that outlives the
                // checked close: an unlocked temporary file is one whose writer died.
                if (descriptor >= 0)
                {
                    lockDescriptor = ::dup (descriptor);
                    ::flock (descriptor, LOCK_EX);
                }
            }

            ~TemporaryFile()
            {
                closeFile();
                if (! renamed)
                    ::unlink (path.toRawUTF8());
                if (lockDescriptor >= 0)
                    ::close (lockDescriptor);
            }

            TemporaryFile (const TemporaryFile&) = delete;
            TemporaryFile& operator= (const TemporaryFile&) = delete;

            juce::Result fill (const void* data, size_t size)
            {
                if (descriptor < 0)
                    return failure (error);
                if (auto written = writeAll (descriptor, static_cast<const char*> (data), size); written.failed())
                    return written;
                // A network or quota file system may report a lost write only at the flush or the close.
                if (::fsync (descriptor) != 0)
                    return failure (errno);
                if (! closeFile())
                    return failure (errno);
                return juce::Result::ok();
            }

            juce::Result renameOver (const juce::File& target)
            {
                if (::rename (path.toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
                    return failure (errno);
                renamed = true;
                return juce::Result::ok();
            }

        private:
            bool closeFile()
            {
                if (descriptor < 0)
                    return true;
                const auto closed = ::close (descriptor) == 0;
                descriptor = -1;
                return closed;
            }

            juce::String path;
            int descriptor = -1;
            int lockDescriptor = -1;
            int error = 0;
            bool renamed = false;
        };

        bool isTemporaryName (const char* name)
        {
            const auto length = std::strlen (name);
            if (length < 6 || length > 13 || name[0] != '.' || std::strcmp (name + length - 4, ".tmp") != 0)
                return false;
            for (auto* c = name + 1; c < name + length - 4; ++c)
                if (std::strchr ("0123456789abcdef", *c) == nullptr)
                    return false;
            return true;
        }

        // The rename is on disk only once the folder's entry is: flushed as far as the folder allows.
        void syncFolder (const juce::File& folder)
        {
            const auto descriptor = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (descriptor < 0)
                return;
            ::fsync (descriptor);
            ::close (descriptor);
        }
    }

    juce::Result writeWholeFile (const juce::File& target, const void* data, size_t size, mode_t permissions)
    {
        if (target.getFullPathName().isEmpty())
            return juce::Result::fail ("no file name");
        if (isWriteProtected (target))
            return juce::Result::fail ("the file is read-only");

        const auto folder = target.getParentDirectory();
        TemporaryFile temporary (folder, permissions);
        if (auto filled = temporary.fill (data, size); filled.failed())
            return filled;
        if (auto renamed = temporary.renameOver (target); renamed.failed())
            return renamed;
        syncFolder (folder);
        return juce::Result::ok();
    }

    juce::Result writeWholeFile (const juce::File& target, const juce::String& text, mode_t permissions)
    {
        return writeWholeFile (target, text.toRawUTF8(), text.getNumBytesAsUTF8(), permissions);
    }

    void removeAbandonedTemporaryFiles (const juce::File& folder)
    {
        auto* entries = ::opendir (folder.getFullPathName().toRawUTF8());
        if (entries == nullptr)
            return;
        const auto folderDescriptor = ::dirfd (entries);
        while (const auto* entry = ::readdir (entries))
        {
            if (! isTemporaryName (entry->d_name))
                continue;
            const auto descriptor = ::openat (folderDescriptor, entry->d_name, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
            if (descriptor < 0)
                continue;
            struct stat info {};
            if (::fstat (descriptor, &info) == 0 && S_ISREG (info.st_mode) && ::flock (descriptor, LOCK_EX | LOCK_NB) == 0)
                ::unlinkat (folderDescriptor, entry->d_name, 0);
            ::close (descriptor);
        }
        ::closedir (entries);
    }

    bool isWriteProtected (const juce::File& file)
    {
        // By the mode bits, not access(2): a user running as root must not overwrite a file made
        // read-only either.
        struct stat info {};
        return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
    }

    juce::Result moveFile (const juce::File& source, const juce::File& destination)
    {
        if (::rename (source.getFullPathName().toRawUTF8(), destination.getFullPathName().toRawUTF8()) != 0)
            return failure (errno);
        return juce::Result::ok();
    }

    void setWriteCallForTests (WriteCall call)
    {
        replacementWrite() = std::move (call);
    }
}
