/*
 * Walks a folder tree depth first with an explicit stack instead of recursion. Each folder is
 * opened once, its entries are sorted by typeOf into files, folders and others, and folders are
 * pushed to be read later until the depth limit. The entry count is shared by the whole walk, and
 * the stop flag is checked between folders.
 */
#include "platform/FolderWalk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <vector>

namespace
{
    enum class EntryType { file, folder, other };

    // d_type answers without any further call, and only DT_UNKNOWN costs an fstatat; that call is
    // relative to the open folder and does not follow links, so a link comes out as other.
    EntryType typeOf (DIR* directory, const dirent& entry)
    {
        if (entry.d_type == DT_REG)
            return EntryType::file;
        if (entry.d_type == DT_DIR)
            return EntryType::folder;
        if (entry.d_type != DT_UNKNOWN)
            return EntryType::other;

        struct stat info {};
        if (::fstatat (::dirfd (directory), entry.d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            return EntryType::other;
        return S_ISREG (info.st_mode) ? EntryType::file : S_ISDIR (info.st_mode) ? EntryType::folder : EntryType::other;
    }

    bool isDotEntry (const char* name)
    {
        // Only "." and ".." match, so a name like ".hidden" is still walked.
        return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
    }
}

namespace Platform
{
    FolderWalk::FolderWalk (int depth, int entries) : maxDepth (depth), maxEntries (entries) {}

    FolderWalk::Found FolderWalk::walk (const juce::File& start, const juce::String& wildcard, bool recursive,
                                        const std::atomic<bool>* stopRequested) const
    {
        Found found;
        // Each pending path carries its depth, and the start is depth 0.
        std::vector<std::pair<juce::String, int>> pending { { start.getFullPathName(), 0 } };
        int entries = 0;
        while (! pending.empty())
        {
            if (stopRequested != nullptr && stopRequested->load())
            {
                found.stopped = true;
                return found;
            }
            const auto [path, depth] = pending.back();
            pending.pop_back();
            auto* directory = ::opendir (path.toRawUTF8());
            // A folder that cannot be opened is skipped without setting any flag.
            if (directory == nullptr)
                continue;

            while (const auto* entry = ::readdir (directory))
            {
                if (isDotEntry (entry->d_name))
                    continue;
                // The count covers every entry except "." and "..", others included, across all
                // folders; with maxEntries 3, the fourth entry ends the walk and the lists keep
                // what was found so far.
                if (++entries > maxEntries)
                {
                    found.tooMany = true;
                    ::closedir (directory);
                    return found;
                }

                const auto type = typeOf (directory, *entry);
                if (type == EntryType::other)
                {
                    found.others = true;
                    continue;
                }
                const auto name = juce::String::fromUTF8 (entry->d_name);
                const auto childPath = path + "/" + name;
                if (type == EntryType::file)
                {
                    // The true argument makes the wildcard ignore letter case.
                    if (name.matchesWildcard (wildcard, true))
                        found.files.add (juce::File (childPath));
                }
                else
                {
                    found.folders.add (juce::File (childPath));
                    // Example with maxDepth 1: the start's subfolders are pushed at depth 1 and
                    // read, while their own subfolders are listed in folders but not read, and
                    // tooDeep is set.
                    if (recursive && depth < maxDepth)
                        pending.emplace_back (childPath, depth + 1);
                    else if (recursive)
                        found.tooDeep = true;
                }
            }
            ::closedir (directory);
        }
        return found;
    }
}
