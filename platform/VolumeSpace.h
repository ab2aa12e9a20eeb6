#pragma once

#include <juce_core/juce_core.h>

namespace Platform
{
    // True when the volume holding the file can make no new file: no free inode left, on the file
    // systems that count them. A volume can have bytes to spare and still be full this way.
    bool isOutOfInodes (const juce::File& file);
}
