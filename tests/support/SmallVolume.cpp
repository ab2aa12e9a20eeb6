/*
 * Mounts a size-limited tmpfs over a folder for the object's lifetime and lets a test shape it:
 * fill it to a few free bytes, remount it larger, or make it read-only. Only a successful mount is
 * undone, and a failed one keeps errno for skipReason.
 */
#include "support/SmallVolume.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace testing_support
{
    SmallVolume::SmallVolume (const juce::File& folder, const juce::String& size)
        : mountPoint (folder), filler (folder.getChildFile (".filler"))
    {
        mountPoint.createDirectory();
        const auto options = "size=" + size + ",mode=0755";
        // nosuid and nodev stop files on the volume from acting as setuid programs or device
        // nodes.
        mounted = ::mount ("tmpfs", mountPoint.getFullPathName().toRawUTF8(), "tmpfs", MS_NOSUID | MS_NODEV,
                           options.toRawUTF8()) == 0;
        // errno is read right after mount, before any other call can change it.
        mountError = mounted ? 0 : errno;
    }

    SmallVolume::~SmallVolume()
    {
        // MNT_DETACH unmounts even while files on the volume are still open.
        if (mounted)
            ::umount2 (mountPoint.getFullPathName().toRawUTF8(), MNT_DETACH);
    }

    juce::String SmallVolume::skipReason() const
    {
        return "cannot mount a small tmpfs here (" + juce::String (std::strerror (mountError)) + "); run as root to test a full disk";
    }

    void SmallVolume::leaveFree (juce::int64 bytes)
    {
        const auto descriptor = ::open (filler.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (descriptor < 0)
            return;
        std::vector<char> chunk (64 * 1024, 'f');
        // Writes full chunks until one comes up short, then halves the chunk size down to single
        // bytes, so the last bits of room fill too. The loop ends when size reaches 0.
        for (size_t size = chunk.size(); size > 0;)
        {
            if (::write (descriptor, chunk.data(), size) < (ssize_t) size)
                size /= 2;
        }
        struct stat info {};
        ::fstat (descriptor, &info);
        ::ftruncate (descriptor, std::max ((off_t) 0, info.st_size - (off_t) bytes));
        ::close (descriptor);
    }

    void SmallVolume::makeRoom (const juce::String& size)
    {
        // Deleting the filler frees its space before the remount sets the new size.
        filler.deleteFile();
        const auto options = "size=" + size;
        ::mount ("tmpfs", mountPoint.getFullPathName().toRawUTF8(), "tmpfs", MS_REMOUNT | MS_NOSUID | MS_NODEV, options.toRawUTF8());
    }

    void SmallVolume::makeReadOnly()
    {
        ::mount ("tmpfs", mountPoint.getFullPathName().toRawUTF8(), "tmpfs", MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr);
    }

    juce::int64 SmallVolume::freeBytes() const
    {
        struct statvfs info {};
        if (::statvfs (mountPoint.getFullPathName().toRawUTF8(), &info) != 0)
            return -1;
        // f_bavail counts blocks available to unprivileged users, in units of f_frsize.
        return (juce::int64) info.f_bavail * (juce::int64) info.f_frsize;
    }
}
