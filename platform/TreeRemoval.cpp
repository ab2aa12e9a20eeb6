#include "platform/TreeRemoval.h"

#include "platform/OwnedDescriptor.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    // Folders held open at once on the way down; deeper ones are moved up to the top folder and
    // emptied from there, so neither descriptors nor the stack grow with the depth.
    constexpr int maxHeldDepth = 32;
    constexpr int maxMoveAttempts = 1000;
    constexpr mode_t ownerAll = S_IRWXU;

    bool isDotEntry (const char* name)
    {
        return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
    }

    using Folder = Platform::OwnedDescriptor;

    // Opens the folder entry for reading; one its owner may not read is given the owner's rights first.
    int openFolderAt (int parent, const char* name)
    {
        auto descriptor = ::openat (parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (descriptor < 0 && errno == EACCES && ::fchmodat (parent, name, ownerAll, 0) == 0)
            descriptor = ::openat (parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        return descriptor;
    }

    // Calls visit (folder, name, info) for each entry of the open folder, as lstat sees it; false when
    // the folder could not be read or a visit said so (the others are still visited).
    template <typename Visit>
    bool forEachEntry (int folder, Visit&& visit)
    {
        const auto copy = ::dup (folder);
        auto* listing = copy >= 0 ? ::fdopendir (copy) : nullptr;
        if (listing == nullptr)
        {
            if (copy >= 0)
                ::close (copy);
            return false;
        }
        // The copy shares the position of every earlier reading: from the start again.
        ::rewinddir (listing);
        auto ok = true;
        while (const auto* entry = ::readdir (listing))
        {
            if (isDotEntry (entry->d_name))
                continue;
            struct stat info {};
            if (::fstatat (folder, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            {
                ok = ok && errno == ENOENT;
                continue;
            }
            ok = visit (folder, entry->d_name, info) && ok;
        }
        ::closedir (listing);
        return ok;
    }

    class Emptier
    {
    public:
        explicit Emptier (int topFolder) : top (topFolder) {}

        // Empties the open folder, depth levels below the top.
        bool empty (int folder, int depth)
        {
            return forEachEntry (folder, [&] (int parent, const char* name, const struct stat& info)
            {
                if (! S_ISDIR (info.st_mode))
                    return ::unlinkat (parent, name, 0) == 0 || errno == ENOENT;
                // Moving a folder rewrites its "..": it must be writable.
                if (depth + 1 >= maxHeldDepth)
                    return makeWritableAt (parent, name, info) && moveToTop (parent, name);
                const Folder child (openFolderAt (parent, name));
                if (! child.isOpen() || ! makeWritable (child.get(), info) || ! empty (child.get(), depth + 1))
                    return false;
                return ::unlinkat (parent, name, AT_REMOVEDIR) == 0;
            });
        }

        int movedUp() const noexcept { return moved; }

    private:
        static bool makeWritable (int folder, const struct stat& info)
        {
            return (info.st_mode & ownerAll) == ownerAll || ::fchmod (folder, (info.st_mode & 07777) | ownerAll) == 0;
        }

        static bool makeWritableAt (int parent, const char* name, const struct stat& info)
        {
            return (info.st_mode & ownerAll) == ownerAll || ::fchmodat (parent, name, (info.st_mode & 07777) | ownerAll, 0) == 0;
        }

        bool moveToTop (int parent, const char* name)
        {
            for (int attempt = 0; attempt < maxMoveAttempts; ++attempt)
            {
                const auto movedName = ".deep-" + std::to_string (moved + attempt);
                if (::renameat (parent, name, top, movedName.c_str()) == 0)
                {
                    moved += attempt + 1;
                    return true;
                }
                if (errno != EEXIST && errno != ENOTEMPTY)
                    return false;
            }
            return false;
        }

        int top;
        int moved = 0;
    };

    bool removeSpecialsBelow (int folder, const struct stat& folderInfo, int depthLeft)
    {
        return forEachEntry (folder, [&] (int parent, const char* name, const struct stat& info)
        {
            if (S_ISREG (info.st_mode))
                return true;
            if (S_ISDIR (info.st_mode))
            {
                if (depthLeft <= 0)
                    return false;
                // Opening may have given the owner its rights; the folder gets its own mode back after.
                const Folder child (openFolderAt (parent, name));
                struct stat opened {};
                const auto ok = child.isOpen() && ::fstat (child.get(), &opened) == 0
                             && removeSpecialsBelow (child.get(), opened, depthLeft - 1);
                if ((info.st_mode & ownerAll) != ownerAll)
                    ::fchmodat (parent, name, info.st_mode & 07777, 0);
                return ok;
            }
            if (::unlinkat (parent, name, 0) == 0 || errno == ENOENT)
                return true;
            if (errno != EACCES && errno != EPERM)
                return false;
            // A folder the archive made read-only: writable for as long as the removal takes.
            if (::fchmod (parent, (folderInfo.st_mode & 07777) | ownerAll) != 0)
                return false;
            const auto removed = ::unlinkat (parent, name, 0) == 0;
            ::fchmod (parent, folderInfo.st_mode & 07777);
            return removed;
        });
    }

    std::string pathOf (const juce::File& file) { return file.getFullPathName().toStdString(); }
}

namespace Platform
{
    bool removeTree (const juce::File& path)
    {
        const Folder parent (::open (pathOf (path.getParentDirectory()).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        const auto name = path.getFileName().toStdString();
        if (! parent.isOpen() || name.empty())
            return ! path.exists();

        struct stat info {};
        if (::fstatat (parent.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            return errno == ENOENT;
        if (! S_ISDIR (info.st_mode))
            return ::unlinkat (parent.get(), name.c_str(), 0) == 0;

        const Folder top (openFolderAt (parent.get(), name.c_str()));
        if (! top.isOpen() || ((info.st_mode & ownerAll) != ownerAll && ::fchmod (top.get(), (info.st_mode & 07777) | ownerAll) != 0))
            return false;
        // Each pass empties the top down to the held depth; what lay deeper has been moved up for the next.
        Emptier emptier (top.get());
        for (auto moved = -1; moved != emptier.movedUp();)
        {
            moved = emptier.movedUp();
            if (! emptier.empty (top.get(), 0))
                return false;
        }
        return ::unlinkat (parent.get(), name.c_str(), AT_REMOVEDIR) == 0;
    }

    bool removeSpecialEntries (const juce::File& folder, int maxDepth)
    {
        const Folder top (::open (pathOf (folder).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        struct stat info {};
        return top.isOpen() && ::fstat (top.get(), &info) == 0 && removeSpecialsBelow (top.get(), info, maxDepth);
    }
}
