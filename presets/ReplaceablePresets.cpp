/*
 * Records, by full path, the identity each preset file had when the run began, and compares it
 * with the file as it is now before the run writes over one or moves it aside. claim removes its
 * entry whichever way the comparison goes; takeLeftovers returns only the unchanged files and
 * empties the map.
 */
#include "presets/ReplaceablePresets.h"

namespace
{
    bool isStill (const juce::File& file, const Platform::FileIdentity& identity)
    {
        // A file that is gone gives no identity and counts as changed.
        const auto now = Platform::identityOf (file);
        return now.has_value() && *now == identity;
    }
}

ReplaceablePresets::ReplaceablePresets (const juce::Array<juce::File>& files)
{
    for (const auto& file : files)
        if (const auto identity = Platform::identityOf (file))
            entries.emplace (file.getFullPathName(), *identity);
}

bool ReplaceablePresets::claim (const juce::File& file)
{
    const auto entry = entries.find (file.getFullPathName());
    if (entry == entries.end())
        return false;
    const auto unchanged = isStill (file, entry->second);
    entries.erase (entry);
    return unchanged;
}

juce::Array<juce::File> ReplaceablePresets::takeLeftovers()
{
    juce::Array<juce::File> leftovers;
    for (const auto& [path, identity] : entries)
        if (const juce::File file (path); isStill (file, identity))
            leftovers.add (file);
    entries.clear();
    return leftovers;
}
