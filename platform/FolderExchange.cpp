/*
 * Moves a folder into a place: a plain rename when nothing is there, else one atomic exchange,
 * else three renames.
 */
#include "platform/FolderExchange.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>

namespace Platform
{
    bool moveFolderInto (const juce::File& folder, const juce::File& place)
    {
        const auto from = folder.getFullPathName().toStdString();
        const auto to = place.getFullPathName().toStdString();
        struct stat existing {};
        // lstat does not follow links, so a link at the place counts as occupied.
        if (::lstat (to.c_str(), &existing) != 0)
            return std::rename (from.c_str(), to.c_str()) == 0;

        if (::renameat2 (AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE) == 0)
            return true;
        if (errno != EINVAL && errno != ENOSYS)
            return false;

        // The old folder waits at from + ".old" and then takes the new one's former path; if the
        // new one cannot move, the old one is put back.
        const auto aside = from + ".old";
        if (std::rename (to.c_str(), aside.c_str()) != 0)
            return false;
        if (std::rename (from.c_str(), to.c_str()) != 0)
        {
            std::rename (aside.c_str(), to.c_str());
            return false;
        }
        return std::rename (aside.c_str(), from.c_str()) == 0;
    }
}
