/*
 * Renames and links that never replace a file already at the destination, turning each system
 * error into a NoReplaceResult. renameWithoutReplacing tries renameat2 with RENAME_NOREPLACE and
 * falls back to renameByLink (a link, then removing the old name) only when the error shows the
 * call itself is missing. Both wrappers share one test switch that makes them fail the way a file
 * system without these steps does.
 */
#include "platform/ExclusiveRename.h"
#include "platform/FileError.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform
{
    namespace
    {
        const char* pathOf (const juce::File& file) { return file.getFullPathName().toRawUTF8(); }

        // While set, both wrappers fail with the error codes such a file system returns, so tests
        // go down the same fallback paths.
        std::atomic<bool> exclusiveStepsRefused { false };

        int renameNoReplace (const juce::File& source, const juce::File& destination)
        {
            // EINVAL is one of the codes lacksNoReplaceRename accepts, so renameWithoutReplacing
            // goes on to renameByLink.
            if (exclusiveStepsRefused)
            {
                errno = EINVAL;
                return -1;
            }
            return ::renameat2 (AT_FDCWD, pathOf (source), AT_FDCWD, pathOf (destination), RENAME_NOREPLACE);
        }

        int link (const juce::File& source, const juce::File& destination, int flags)
        {
            // EPERM is one of the codes lacksLinks accepts.
            if (exclusiveStepsRefused)
            {
                errno = EPERM;
                return -1;
            }
            return ::linkat (AT_FDCWD, pathOf (source), AT_FDCWD, pathOf (destination), flags);
        }

        // Only EEXIST sets nameTaken; every other error leaves it false.
        NoReplaceResult failed (int error) { return { fileFailure (error), error == EEXIST }; }

        // These codes mean the call or its flag is not available, not that the rename itself was
        // refused.
        bool lacksNoReplaceRename (int error) { return error == EINVAL || error == ENOSYS || error == ENOTSUP; }

        bool lacksLinks (int error) { return error == EXDEV || error == EPERM || error == ENOTSUP || error == EMLINK; }

        NoReplaceResult renameByLink (const juce::File& source, const juce::File& destination)
        {
            // Flags 0 do not follow a symbolic link at source, so the link itself gets the second
            // name.
            if (link (source, destination, 0) != 0)
            {
                const auto error = errno;
                auto linkFailed = failed (error);
                // Across volumes a rename fails as well: only a file system without links is told apart.
                linkFailed.exclusiveStepsUnsupported = lacksLinks (error) && error != EXDEV;
                return linkFailed;
            }
            // Both names hold the file until the old one goes: a kill here leaves a copy, never nothing.
            if (::unlink (pathOf (source)) != 0)
                return failed (errno);
            return {};
        }
    }

    NoReplaceResult renameWithoutReplacing (const juce::File& source, const juce::File& destination)
    {
        if (renameNoReplace (source, destination) == 0)
            return {};
        // Any other error is a real answer and is returned as it is; EEXIST, for example, sets
        // nameTaken and no link is tried.
        if (const auto error = errno; ! lacksNoReplaceRename (error))
            return failed (error);
        return renameByLink (source, destination);
    }

    LinkResult linkWithoutReplacing (const juce::File& source, const juce::File& destination)
    {
        LinkResult linked;
        if (link (source, destination, AT_SYMLINK_FOLLOW) == 0)
            return linked;
        const auto error = errno;
        // This fills the base part, and the next line adds linksUnsupported; here EXDEV counts as
        // unsupported, unlike in renameByLink.
        static_cast<NoReplaceResult&> (linked) = failed (error);
        linked.linksUnsupported = lacksLinks (error);
        return linked;
    }

    NoReplaceResult renameIfFree (const juce::File& source, const juce::File& destination)
    {
        struct stat info {};
        // lstat does not follow links, so a dangling link at the destination still counts as
        // taken.
        if (::lstat (pathOf (destination), &info) == 0)
            return failed (EEXIST);
        // Any error other than "no such entry", such as a permission error, fails instead of
        // treating the name as free.
        if (errno != ENOENT)
            return failed (errno);
        if (::rename (pathOf (source), pathOf (destination)) != 0)
            return failed (errno);
        return {};
    }

    juce::Result removeFile (const juce::File& file)
    {
        if (::unlink (pathOf (file)) != 0)
            return fileFailure (errno);
        return juce::Result::ok();
    }

    void setExclusiveStepsUnsupportedForTests (bool unsupported)
    {
        exclusiveStepsRefused = unsupported;
    }
}
