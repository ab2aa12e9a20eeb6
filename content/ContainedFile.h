#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// Resolves a path written inside a downloaded or user-picked content file (a kit naming its instrument
// files, an instrument naming its samples). Such paths are untrusted: they must name a regular file that
// lies inside the content's own folder, also once every symbolic link on the way is resolved.
namespace ContainedFile
{
    // The file that relativePath names relative to base, or nothing when the path is empty or absolute,
    // climbs out of root, leads out of it through a link, or does not name a regular file.
    std::optional<juce::File> resolve (const juce::File& root, const juce::File& base, const juce::String& relativePath);
}
