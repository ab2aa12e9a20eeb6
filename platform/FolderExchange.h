#pragma once

#include <juce_core/juce_core.h>

namespace Platform
{
    // Puts a folder in the place of another on the same volume, so that a reader sees the old one or the
    // new one and never half of either: a rename when the place is free, else the two are exchanged in
    // one step (on file systems that cannot, the old one is moved aside first, beside the new one's path). Afterwards the old folder,
    // if there was one, lies at the new one's former path, for the caller to delete. False when nothing
    // could be moved.
    bool moveFolderInto (const juce::File& folder, const juce::File& place);
}
