/*
 * Sorts directory entries into kinds with lstat, or with stat where links are followed, and gives
 * an entry's device and inode as its identity. It also lists a folder's names, and namesOneFile
 * combines both to tell whether two names reach one file.
 */
#include "platform/FileKind.h"

#include <dirent.h>
#include <sys/stat.h>

namespace
{
    bool statWithoutFollowing (const juce::File& file, struct stat& info)
    {
        // An empty path is never an entry, so lstat is not called for it.
        return file.getFullPathName().isNotEmpty()
            && ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0;
    }
}

namespace Platform
{
    bool isRegularFile (const juce::File& file)
    {
        struct stat info {};
        return statWithoutFollowing (file, info) && S_ISREG (info.st_mode);
    }

    bool isRegularFileOrLinkToOne (const juce::File& file)
    {
        struct stat info {};
        // stat follows links, so a link to a regular file counts, while a dangling link fails the
        // call.
        return file.getFullPathName().isNotEmpty() && ::stat (file.getFullPathName().toRawUTF8(), &info) == 0
            && S_ISREG (info.st_mode);
    }

    bool isSymbolicLink (const juce::File& file)
    {
        struct stat info {};
        return statWithoutFollowing (file, info) && S_ISLNK (info.st_mode);
    }

    bool isPlainFolder (const juce::File& file)
    {
        struct stat info {};
        return statWithoutFollowing (file, info) && S_ISDIR (info.st_mode);
    }

    std::optional<FileIdentity> identityOf (const juce::File& file)
    {
        struct stat info {};
        if (! statWithoutFollowing (file, info))
            return {};
        // Widening both numbers keeps the identity independent of how wide dev_t and ino_t are on
        // the platform.
        return FileIdentity { (unsigned long long) info.st_dev, (unsigned long long) info.st_ino };
    }

    juce::StringArray childNames (const juce::File& folder)
    {
        juce::StringArray names;
        auto* directory = ::opendir (folder.getFullPathName().toRawUTF8());
        if (directory == nullptr)
            return names;
        while (const auto* entry = ::readdir (directory))
        {
            const auto name = juce::String::fromUTF8 (entry->d_name);
            // Entry names are kept exactly as stored, in the order readdir gives them.
            if (name != "." && name != "..")
                names.add (name);
        }
        ::closedir (directory);
        return names;
    }

    bool namesOneFile (const juce::File& a, const juce::File& b)
    {
        const auto identity = identityOf (a);
        if (! identity)
            return false;
        // A missing b gives an empty optional, which never equals a's identity.
        if (identity == identityOf (b))
            return true;
        // The fallback applies only to two existing names in one folder that differ in letter case
        // alone, such as "Pad" and "pad" showing two inodes.
        if (a.getParentDirectory() != b.getParentDirectory() || ! a.getFileName().equalsIgnoreCase (b.getFileName())
            || ! identityOf (b))
            return false;
        // Both names are held, yet the folder has no entry written as one of them: the file system matched
        // it to another entry, which only one that ignores letter case does.
        const auto entries = childNames (b.getParentDirectory());
        // Example: the folder lists only "Pad", a is "Pad" and b is "pad", so "pad" is missing and
        // the result is true; if both names are listed, they are two real files and the result is
        // false.
        return ! entries.contains (a.getFileName()) || ! entries.contains (b.getFileName());
    }
}
