#include "content/LibraryPresetOwners.h"

#include "content/PackFolder.h"
#include "engine/processor/ZoneXml.h"
#include "presets/PresetFile.h"

LibraryPresetOwners::LibraryPresetOwners (const PresetFolder& presetFolder, const std::unordered_map<juce::String, juce::String>& recorded,
                                          std::set<juce::String> packs)
    : presets (presetFolder), madeBy (recorded), folderPacks (std::move (packs))
{
    for (const auto& file : presets.files())
        existing.insert (PresetFolder::nameOf (file));
}

bool LibraryPresetOwners::plays (const juce::String& name, const Instrument& instrument)
{
    if (! exists (name))
        return false;
    if (const auto recorded = madeBy.find (name); recorded != madeBy.end())
        return recorded->second == instrument.sfz.getFullPathName();

    const auto sample = firstSampleOf (name);
    if (! sample)
        return false;
    const auto inArea = [&] (const juce::File& area)
    {
        return sample->isAChildOf (area) || sample->isAChildOf (PackFolder::throughInstrumentsLink (area));
    };
    if (! inArea (instrument.packArea))
        return false;
    if (! instrument.loose)
        return true;
    for (const auto& pack : folderPacks)
        if (inArea (juce::File (pack)))
            return false;
    return true;
}

// The sample of the first zone of the preset's zone list; nothing for a preset that cannot be read or
// plays no sample.
std::optional<juce::File> LibraryPresetOwners::firstSampleOf (const juce::String& name)
{
    if (const auto known = sampleOf.find (name); known != sampleOf.end())
        return known->second;

    std::optional<juce::File> sample;
    if (const auto file = presets.fileFor (name))
        if (const auto root = PresetFile::read (*file))
            if (const auto* zones = ZoneXml::largestZoneList (*root))
                if (const auto* zone = zones->getFirstChildElement())
                    if (const auto path = zone->getStringAttribute ("filePath"); juce::File::isAbsolutePath (path))
                        sample = juce::File (path);
    return sampleOf[name] = sample;
}
