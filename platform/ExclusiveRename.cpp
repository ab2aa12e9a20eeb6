#include "platform/ExclusiveRename.h"
#include "platform/FileError.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace Platform
{
    namespace
    {
        const char* pathOf (const juce::File& file) { return file.getFullPathName().toRawUTF8(); }

        NoReplaceResult failed (int error) { return { fileFailure (error), error == EEXIST }; }

        bool lacksNoReplaceRename (int error) { return error == EINVAL || error == ENOSYS || error == ENOTSUP; }

        bool lacksLinks (int error) { return error == EXDEV || error == EPERM || error == ENOTSUP || error == EMLINK; }

        NoReplaceResult renameByLink (const juce::File& source, const juce::File& destination)
        {
            if (::linkat (AT_FDCWD, pathOf (source), AT_FDCWD, pathOf (destination), 0) != 0)
                return failed (errno);
            // Both names hold the file until the old one goes: a kill here leaves a copy, never nothing.
            if (::unlink (pathOf (source)) != 0)
                return failed (errno);
            return {};
        }
    }

    NoReplaceResult renameWithoutReplacing (const juce::File& source, const juce::File& destination)
    {
        if (::renameat2 (AT_FDCWD, pathOf (source), AT_FDCWD, pathOf (destination), RENAME_NOREPLACE) == 0)
            return {};
        if (const auto error = errno; ! lacksNoReplaceRename (error))
            return failed (error);
        return renameByLink (source, destination);
    }

    LinkResult linkWithoutReplacing (const juce::File& source, const juce::File& destination)
    {
        LinkResult linked;
        if (::linkat (AT_FDCWD, pathOf (source), AT_FDCWD, pathOf (destination), AT_SYMLINK_FOLLOW) == 0)
            return linked;
        const auto error = errno;
        static_cast<NoReplaceResult&> (linked) = failed (error);
        linked.linksUnsupported = lacksLinks (error);
        return linked;
    }

    juce::Result removeFile (const juce::File& file)
    {
        if (::unlink (pathOf (file)) != 0)
            return fileFailure (errno);
        return juce::Result::ok();
    }
}
