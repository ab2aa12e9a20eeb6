#pragma once

#include <juce_core/juce_core.h>

namespace Platform
{
    // The product folder "Ambrel" in the user's data home ($XDG_DATA_HOME, else ~/.local/share).
    // Not created here: callers create what they write into.
    juce::File productDataFolder();
}
