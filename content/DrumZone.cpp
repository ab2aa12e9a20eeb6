/*
 * Groups drum notes into the pad families kits are built from, makes a zone that plays one sample
 * on one key, and orders sample files by path.
 */
#include "content/DrumZone.h"

namespace
{
    struct FamilyOf
    {
        int note;
        int family;
    };

    // Pedal hat 44 joins closed hat 42, electric snare 40 joins snare 38, and the named toms join
    // 47. Any note not listed falls to 60.
    constexpr FamilyOf families[] = {
        { 35, 36 }, { 36, 36 }, { 37, 37 }, { 38, 38 }, { 40, 38 }, { 39, 39 }, { 42, 42 }, { 44, 42 },
        { 43, 47 }, { 45, 47 }, { 47, 47 }, { 48, 47 }, { 50, 47 }, { 46, 46 }, { 49, 49 }, { 52, 49 },
        { 51, 51 }, { 53, 51 },
    };

    constexpr int otherPercussion = 60;
}

int drumFamilyNote (int note)
{
    for (const auto& entry : families)
        if (entry.note == note)
            return entry.family;
    return otherPercussion;
}

SampleZone makeDrumZone (const juce::String& path, int note)
{
    SampleZone zone;
    zone.filePath = path;
    zone.name = zoneNameFromPath (path);
    zone.rootNote = zone.loKey = zone.hiKey = note;
    zone.loVel = 1;
    zone.hiVel = 127;
    return zone;
}

void sortSamplesByPath (juce::Array<juce::File>& files)
{
    std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
               { return a.getFullPathName().compareIgnoreCase (b.getFullPathName()) < 0; });
}
