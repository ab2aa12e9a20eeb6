/*
 * Builds drum kits from a folder, from a DrumGizmo kit found in it or else from its loose audio
 * files classified by name. DrumKitImport::read does all the file work and leaves the result in
 * kit and the counters. finish then moves that kit into the processor's zones under zoneListLock
 * and rebuilds the sampler, but only for an import that ran to its end. loadDrumKit runs that
 * import in place and copies out the counts. importDrumGizmoKit instead turns a downloaded pack
 * into a protected Drum preset and leaves the live sound unchanged.
 */
#include "engine/processor/AmbrelProcessor.h"

#include "content/ContentFiles.h"
#include "content/DetachedPreset.h"
#include "content/DrumGizmoKit.h"
#include "content/DrumKitImport.h"
#include "content/DrumZone.h"
#include "content/PackDownload.h"
#include "content/SampleModeDefaults.h"
#include "engine/sampler/SampleFileReader.h"
#include "presets/PresetFolder.h"
#include "presets/PresetNames.h"

#include <bitset>

namespace
{
    constexpr float drumMode = 2.0f;
    constexpr const char* drumPresetGroup = "Drums - ";

    // A pack is a folder directly inside the Instruments folder; "", ".." or "a/.." would name another.
    std::optional<juce::File> packFolderOf (const juce::File& instruments, const juce::String& folderName)
    {
        // getChildFile can lead out of instruments, so the resolved parent is compared rather than
        // the text.
        const auto pack = instruments.getChildFile (folderName);
        if (folderName.isEmpty() || pack.getParentDirectory() != instruments)
            return {};
        return pack;
    }

    // Writes the kit as a protected Drum preset made apart from the live sound: the user's parameters,
    // zones and held notes are never touched.
    juce::Result saveKitPreset (AmbrelProcessor& processor, const std::vector<SampleZone>& kit, const juce::String& presetName,
                                bool distributable, const juce::String& source)
    {
        DetachedPreset preset (processor);
        auto& parameters = preset.startFromLiveParameters();
        // The sample mode defaults go on first, so the MODE set after them is the one saved.
        SampleModeDefaults::apply (parameters);
        ContentFiles::setPlainParameter (parameters, "MODE", drumMode);
        return preset.writeProtected (presetName, kit, distributable, source);
    }
}

// Adds to mapped, skipped and *notAudio rather than setting them; DrumKitImport::read zeroes
// mapped and skipped before it calls this.
std::vector<SampleZone> AmbrelProcessor::buildDrumKitFromFiles (const juce::Array<juce::File>& files, int& mapped,
                                                                int& skipped, int* notAudio, const std::atomic<bool>* stopRequested)
{
    // Sorting a copy by path means the file that wins a note depends only on the paths, not on the
    // order the caller found the files in.
    auto sorted = files;
    sortSamplesByPath (sorted);

    std::vector<SampleZone> kit;
    std::bitset<128> usedNotes;
    for (const auto& file : sorted)
    {
        // A stop gives an empty kit rather than a partial one, and finish treats an empty kit as
        // no kit.
        if (stopRequested != nullptr && stopRequested->load())
            return {};
        // A text file named kick.wav would take the kick's pad and play silence.
        if (! SampleFileReader::opens (formatManager, file))
        {
            ++skipped;
            if (notAudio != nullptr)
                ++*notAudio;
            continue;
        }
        const auto path = file.getFullPathName();
        const auto note = classifyDrumSample (path);
        // Unclassified files (-1) and any later sample for a note already taken are counted as
        // skipped; the first path in sorted order keeps the pad.
        if (note < 0 || usedNotes[(size_t) note])
        {
            ++skipped;
            continue;
        }
        usedNotes.set ((size_t) note);
        kit.push_back (makeDrumZone (path, note));
        ++mapped;
    }
    return kit;
}

DrumKitImport::DrumKitImport (AmbrelProcessor& processorToUse, const juce::String& folderPathToRead)
    : processor (processorToUse), folderPath (folderPathToRead)
{
}

void DrumKitImport::read (const std::atomic<bool>& stopRequested)
{
    // A relative or missing path leaves kit empty, so finish changes nothing.
    if (! juce::File::isAbsolutePath (folderPath) || ! juce::File (folderPath).isDirectory())
        return;

    const juce::File folder (folderPath);
    if (const auto kitFile = DrumGizmoKit::find (folder))
        kit = parseDrumGizmoKit (*kitFile, processor.formatManager, mapped, skipped, folder);

    // A kit file that maps nothing (foreign format, no usable instrument) leaves the samples beside it.
    if (kit.empty())
    {
        // Counts left by a kit that mapped nothing are dropped, so they are not added to the loose
        // files' counts.
        mapped = skipped = 0;
        kit = processor.buildDrumKitFromFiles (ContentFiles::findAudioFiles (folder, true, &stopRequested), mapped, skipped, &notAudio,
                                               &stopRequested);
    }
}

void DrumKitImport::finish (bool whole)
{
    if (! whole)
    {
        // A cut import drops what it read and zeroes every counter, so callers see neither a
        // partial kit nor its counts.
        kit.clear();
        mapped = skipped = notAudio = 0;
    }
    // A folder that gives no kit leaves the user's kit and sound as they are.
    if (kit.empty())
        return;

    // Sample mode defaults are applied before MODE is set, so Drum mode is not overwritten by
    // them.
    processor.applySampleModeDefaults();
    ContentFiles::setPlainParameter (processor.parameters, "MODE", drumMode);
    {
        const juce::ScopedLock lock (processor.zoneListLock);
        // The zone list is swapped under zoneListLock, and the sampler is rebuilt only after the
        // lock is released.
        processor.zones = std::move (kit);
    }
    processor.rebuildSampler();
    // The new kit exists in no preset, so the current name is flagged as unsaved.
    processor.presetManager.currentPresetName.markUnsaved();
}

void AmbrelProcessor::loadDrumKit (const juce::String& folderPath, int& mapped, int& skipped, int* notAudio)
{
    DrumKitImport import (*this, folderPath);
    import.runHere();
    // The counters are read after runHere returns, when finish has already zeroed them for a cut
    // import.
    mapped = import.getMapped();
    skipped = import.getSkipped();
    if (notAudio != nullptr)
        *notAudio = import.getNotAudio();
}

juce::String AmbrelProcessor::importDrumGizmoKit (const juce::String& packFolder, const juce::String& name,
                                                  bool distributable, const juce::String& source, KitImport* made)
{
    const auto pack = packFolderOf (getInstrumentsFolder(), packFolder);
    const auto kitFile = pack ? DrumGizmoKit::find (*pack) : std::nullopt;
    if (! kitFile)
        return "no DrumGizmo kit found in download";

    int mapped = 0, skipped = 0;
    // The pack folder, not the kit file's folder, limits which files the kit may name.
    auto kit = parseDrumGizmoKit (*kitFile, formatManager, mapped, skipped, *pack);
    if (kit.empty())
        return "no GM-mappable instruments";

    const auto presetName = drumPresetGroup + PresetNames::fromFile (name, PresetNames::bytesForSuffix);
    const auto presetFile = PresetFolder (PresetManager::getPresetsFolder()).fileFor (presetName);
    if (! presetFile)
        return "kit name cannot be a preset name";
    // A preset file that already exists is left untouched and its name goes to made; a newly
    // written preset leaves that name empty.
    const auto existed = presetFile->existsAsFile();
    // A kit whose preset could not be written is not recorded as imported.
    if (! existed)
        if (const auto saved = saveKitPreset (*this, kit, presetName, distributable, source); saved.failed())
            return "could not save the kit preset: " + saved.getErrorMessage();
    if (made != nullptr)
        *made = { mapped, mapped + skipped, existed ? presetName : juce::String() };

    // The pack is marked as imported whether the preset was just written or already existed.
    if (const auto marked = PackDownload::markKitImported (getInstrumentsFolder(), packFolder); marked.failed())
        return "could not mark the kit imported: " + marked.getErrorMessage();
    return {};
}
