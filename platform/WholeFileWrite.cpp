#include "platform/WholeFileWrite.h"
#include "platform/FileError.h"
#include "platform/OwnedDescriptor.h"

#include <cerrno>
#include <climits>
#include <random>
#include <cstdlib>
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

        // Each thread draws its own names: several may write into one folder at once.
        juce::String randomHex()
        {
            thread_local std::mt19937 generator { std::random_device {}() };
            return juce::String::toHexString ((int) generator());
        }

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
                    return fileFailure (errno);
                if (written == 0)
                    return fileFailure (ENOSPC);
                bytes += written;
                size -= (size_t) written;
            }
            return juce::Result::ok();
        }

        CreatedCall& createdCall()
        {
            static CreatedCall call;
            return call;
        }

        // ".<name>." for a temporary file named after its target, "." for a hidden one.
        juce::String temporaryPrefix (const juce::File& target, TemporaryName temporaryName)
        {
            return temporaryName == TemporaryName::afterTarget ? "." + target.getFileName() + "." : juce::String (".");
        }

        // The prefix, one to eight lower-case hex digits (what toHexString gives), ".tmp".
        bool isTemporaryName (const char* name, const juce::String& prefix)
        {
            const auto length = std::strlen (name);
            const auto prefixLength = (size_t) prefix.getNumBytesAsUTF8();
            if (length < prefixLength + 5 || length > prefixLength + 12 || std::strncmp (name, prefix.toRawUTF8(), prefixLength) != 0
                || std::strcmp (name + length - 4, ".tmp") != 0)
                return false;
            for (auto* c = name + prefixLength; c < name + length - 4; ++c)
                if (std::strchr ("0123456789abcdef", *c) == nullptr)
                    return false;
            return true;
        }

        // A lock on a folder itself: shared by writers while they create and lock a temporary file,
        // exclusive for a sweep. Waits only a bounded time for the other side; a writer then goes on
        // without it, a sweep leaves the folder alone.
        class FolderLock
        {
        public:
            FolderLock (const juce::File& folder, int operation)
                : descriptor (::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
            {
                const auto deadline = juce::Time::getMillisecondCounter() + folderLockWaitMilliseconds;
                while (descriptor.isOpen() && ! held)
                {
                    held = ::flock (descriptor.get(), operation | LOCK_NB) == 0;
                    if (held || errno == EINTR)
                        continue;
                    if (errno != EWOULDBLOCK || (juce::int32) (deadline - juce::Time::getMillisecondCounter()) <= 0)
                        break;
                    ::usleep (folderLockRetryMicroseconds);
                }
            }

            bool isHeld() const noexcept { return held; }

        private:
            static constexpr int folderLockWaitMilliseconds = 2000;
            static constexpr int folderLockRetryMicroseconds = 1000;
            OwnedDescriptor descriptor;
            bool held = false;
        };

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

    class StagedFile::TemporaryFile
    {
    public:
        TemporaryFile (const juce::File& folder, const juce::String& prefix, mode_t permissions)
        {
            // No sweep looks at the folder between the file's creation and its lock.
            const FolderLock creating (folder, LOCK_SH);
            for (int attempt = 0; attempt < temporaryNameAttempts && descriptor < 0; ++attempt)
            {
                path = folder.getFullPathName() + "/" + prefix + randomHex() + ".tmp";
                descriptor = ::open (path.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, permissions);
                error = descriptor < 0 ? errno : 0;
                if (error != EEXIST)
                    break;
            }
            // Locked until renamed or removed, through a descriptor of its own that outlives the
            // checked close: an unlocked temporary file is one whose writer died.
            if (descriptor >= 0)
            {
                if (const auto& call = createdCall())
                    call();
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
                return fileFailure (error);
            if (auto written = writeAll (descriptor, static_cast<const char*> (data), size); written.failed())
                return written;
            // A network or quota file system may report a lost write only at the flush or the close.
            if (::fsync (descriptor) != 0)
                return fileFailure (errno);
            if (! closeFile())
                return fileFailure (errno);
            return juce::Result::ok();
        }

        juce::Result renameOver (const juce::File& target)
        {
            if (::rename (path.toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
                return fileFailure (errno);
            renamed = true;
            return juce::Result::ok();
        }

        NoReplaceResult renameOnto (const juce::File& name, const NoReplaceRename& rename)
        {
            auto taken = rename (juce::File (path), name);
            renamed = taken.wasOk();
            return taken;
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

    namespace
    {
        // The file a link at the target leads to, so that the write replaces that file and the link stays;
        // the target itself when it is no link or its link dangles.
        juce::File fileBehind (const juce::File& target)
        {
            struct stat info {};
            if (::lstat (target.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISLNK (info.st_mode))
                return target;
            char resolved[PATH_MAX];
            if (::realpath (target.getFullPathName().toRawUTF8(), resolved) == nullptr)
                return target;
            return juce::File (juce::String::fromUTF8 (resolved));
        }
    }

    StagedFile::StagedFile (const juce::File& target, const void* data, size_t size, mode_t permissions,
                            TemporaryName temporaryName)
        : destination (fileBehind (target))
    {
        if (target.getFullPathName().isEmpty())
            staged = juce::Result::fail ("no file name");
        else if (isWriteProtected (destination))
            staged = juce::Result::fail ("the file is read-only");
        else
        {
            temporary = std::make_unique<TemporaryFile> (destination.getParentDirectory(),
                                                         temporaryPrefix (destination, temporaryName), permissions);
            staged = temporary->fill (data, size);
        }
    }

    StagedFile::~StagedFile() = default;

    juce::Result StagedFile::replaceTarget()
    {
        if (staged.failed())
            return staged;
        auto renamed = temporary->renameOver (destination);
        if (renamed.wasOk())
            syncFolder (destination.getParentDirectory());
        return renamed;
    }

    NoReplaceResult StagedFile::takeName (const juce::File& name, const NoReplaceRename& rename)
    {
        if (staged.failed())
            return { staged };
        auto taken = temporary->renameOnto (name, rename);
        if (taken.wasOk())
            syncFolder (name.getParentDirectory());
        return taken;
    }

    juce::Result writeWholeFile (const juce::File& target, const void* data, size_t size, mode_t permissions,
                                 TemporaryName temporaryName)
    {
        return StagedFile (target, data, size, permissions, temporaryName).replaceTarget();
    }

    juce::Result writeWholeFile (const juce::File& target, const juce::String& text, mode_t permissions,
                                 TemporaryName temporaryName)
    {
        return writeWholeFile (target, text.toRawUTF8(), text.getNumBytesAsUTF8(), permissions, temporaryName);
    }

    namespace
    {
        void removeAbandoned (const juce::File& folder, const juce::String& prefix)
        {
            // Every writer that created a file here has locked it by now, and none creates one meanwhile:
            // a file whose lock can be had is one whose writer is gone.
            const FolderLock sweeping (folder, LOCK_EX);
            if (! sweeping.isHeld())
                return;
            auto* entries = ::opendir (folder.getFullPathName().toRawUTF8());
            if (entries == nullptr)
                return;
            const auto folderDescriptor = ::dirfd (entries);
            while (const auto* entry = ::readdir (entries))
            {
                if (! isTemporaryName (entry->d_name, prefix))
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
    }

    void removeAbandonedTemporaryFiles (const juce::File& folder)
    {
        removeAbandoned (folder, temporaryPrefix ({}, TemporaryName::hidden));
    }

    void removeAbandonedTemporaryFilesOf (const juce::File& target)
    {
        const auto destination = fileBehind (target);
        removeAbandoned (destination.getParentDirectory(), temporaryPrefix (destination, TemporaryName::afterTarget));
    }

    bool isWriteProtected (const juce::File& file)
    {
        // By the mode bits, not access(2): a user running as root must not overwrite a file made
        // read-only either.
        struct stat info {};
        return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
    }

    void setWriteCallForTests (WriteCall call)
    {
        replacementWrite() = std::move (call);
    }

    void setCreatedCallForTests (CreatedCall call)
    {
        createdCall() = std::move (call);
    }
}
