#include "content/LibraryPresetOwners.h"

#include "content/SfzImport.h"
#include "engine/processor/ZoneXml.h"
#include "platform/AppDataFolder.h"
#include "platform/FileKind.h"
#include "presets/PresetFile.h"

#include <algorithm>

LibraryPresetOwners::LibraryPresetOwners (const PresetFolder& presetFolder, const std::unordered_map<juce::String, juce::String>& recorded)
    : presets (presetFolder), madeBy (recorded)
{
    for (const auto& file : presets.files())
    {
        const auto name = PresetFolder::nameOf (file);
        existing.insert (name);
        existingOfLowerCase.emplace (name.toLowerCase(), name);
    }
}

juce::String LibraryPresetOwners::heldName (const juce::String& planned, const Instrument& instrument)
{
    if (exists (planned))
        return planned;
    const auto held = existingOfLowerCase.find (planned.toLowerCase());
    return held != existingOfLowerCase.end() && plays (held->second, instrument) ? held->second : planned;
}

bool LibraryPresetOwners::plays (const juce::String& name, const Instrument& instrument)
{
    if (! exists (name))
        return false;
    if (const auto recorded = madeBy.find (name); recorded != madeBy.end())
        return recordedMakerIs (name, recorded->second, instrument);

    return playsFirstSample (name, instrument);
}

bool LibraryPresetOwners::madeAndSilent (const juce::String& name, const Instrument& instrument)
{
    const auto recorded = madeBy.find (name);
    if (! instrument.packChanged || ! exists (name) || recorded == madeBy.end() || ! recordedMakerIs (name, recorded->second, instrument))
        return false;
    const auto& samples = presetNamed (name).samples;
    const auto silent = ! samples.empty() && std::none_of (samples.begin(), samples.end(), [] (const juce::String& path)
    {
        return juce::File::isAbsolutePath (path) && juce::File (path).exists();
    });
    // Samples gone with the file as it was (deleted, on a drive not mounted) leave the preset as it is.
    return silent && firstSampleOf (instrument).has_value();
}

bool LibraryPresetOwners::recordedMakerIs (const juce::String& name, const juce::String& recorded, const Instrument& instrument)
{
    if (places.names (recorded, instrument.sfz))
        return true;
    if (! instrument.packChanged)
        return false;
    // A maker still there keeps its presets, unless its old name is the file's own on a file system
    // blind to letter case. A maker gone counts as none.
    const auto maker = places.fileNamed (recorded);
    if (Platform::identityOf (maker))
        return Platform::namesOneFile (maker, instrument.sfz);
    return playsFirstSample (name, instrument);
}

bool LibraryPresetOwners::playsFirstSample (const juce::String& name, const Instrument& instrument)
{
    const auto& samples = presetNamed (name).samples;
    const auto first = firstSampleOf (instrument);
    return ! samples.empty() && first && samples.front() == first->getFullPathName();
}

// The samples of the preset's zone list, each where the data folder is now; none for a preset that cannot
// be read.
const LibraryPresetOwners::Preset& LibraryPresetOwners::presetNamed (const juce::String& name)
{
    if (const auto known = presetOf.find (name); known != presetOf.end())
        return known->second;

    Preset preset;
    if (const auto file = presets.fileFor (name))
        if (const auto root = PresetFile::read (*file))
            for (const auto& zone : ZoneXml::readZones (ZoneXml::largestZoneList (*root)))
                preset.samples.push_back (zone.filePath);
    return presetOf[name] = std::move (preset);
}

std::optional<juce::File> LibraryPresetOwners::firstSampleOf (const Instrument& instrument)
{
    const auto key = instrument.sfz.getFullPathName();
    if (const auto known = firstSampleOfSfz.find (key); known != firstSampleOfSfz.end())
        return known->second;
    return firstSampleOfSfz[key] = SfzImport::firstSample (instrument.sfz);
}
