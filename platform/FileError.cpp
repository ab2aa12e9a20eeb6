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
        if (error == EACCES || error == EPERM)
            return juce::Result::fail ("permission denied");
        return juce::Result::fail (juce::String (std::strerror (error)).toLowerCase());
    }
}
