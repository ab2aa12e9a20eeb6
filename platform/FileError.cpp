#include "platform/FileError.h"

#include <cerrno>
#include <cstring>

namespace Platform
{
    juce::Result fileFailure (int error)
    {
        if (error == ENOSPC || error == EDQUOT)
            return juce::Result::fail ("the disk is full");
        if (error == EROFS)
            return juce::Result::fail ("the disk is read-only");
        if (error == EACCES)
            return juce::Result::fail ("permission denied");
        // What a file system refuses outright (links on FAT, a mode change on a mount of another
        // user's) and no permission would allow.
        if (error == EPERM)
            return juce::Result::fail ("the file system does not allow this");
        return juce::Result::fail (juce::String (std::strerror (error)).toLowerCase());
    }
}
