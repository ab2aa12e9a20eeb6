#pragma once

#include <juce_core/juce_core.h>

namespace Platform
{
    // A failed file operation in the words a dialog shows: "the disk is full", "the disk is read-only",
    // "permission denied" (EACCES), "the file system does not allow this" (EPERM), else the system's own
    // text for the error number.
    juce::Result fileFailure (int error);
}
