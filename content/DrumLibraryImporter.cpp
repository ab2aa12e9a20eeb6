/*
 * Imports a drum library as Drum presets, one per planned kit, and then plays one of them. read
 * collects the samples, lets DrumLibraryImport plan the kits, and writes each kit not already
 * saved, reporting progress through setFilesTotal and fileDone. playing ends up at the last kit
 * that has a name, and playingSaved tells whether a preset holds it. finish records the written
 * presets and, only for a whole import that produced kits, sets Drum mode and installs that kit.
 */
#include "content/DrumLibraryImporter.h"

#include "content/ContentFiles.h"
#include "content/DrumZone.h"
#include "engine/processor/AmbrelProcessor.h"
#include "engine/sampler/SampleFileReader.h"

namespace
{
    constexpr auto drumMode = (float) EngineMode::Drum;
}

DrumLibraryImporter::DrumLibraryImporter (AmbrelProcessor& processorToUse, const juce::String& folderPathToRead)
    : processor (processorToUse), folderPath (folderPathToRead), presets (processorToUse, EngineMode::Drum)
{
}

void DrumLibraryImporter::read (const std::atomic<bool>& stopRequested)
{
    if (! juce::File::isAbsolutePath (folderPath) || ! juce::File (folderPath).isDirectory())
        return;

    readKits (stopRequested);
    for (const auto& kit : kits)
    {
        if (stopRequested.load())
            return;
        if (kit.presetName.isEmpty())
            continue;
        // playing points into kits, which nothing changes after readKits, so the pointer stays
        // valid until finish.
        playing = &kit;
        playingSaved = true;
        if (kit.alreadySaved)
        {
            ++alreadyThere;
            continue;
        }
        if (const auto result = presets.write (kit.presetName, kit.zones); result.failed())
        {
            playingSaved = false;
            // failed counts every failed write, but only the first failure's message is kept.
            if (failed++ == 0)
                failure = result.getErrorMessage();
            continue;
        }
        zonesSaved += (int) kit.zones.size();
        // One fileDone per written kit, matching the kits added to the total in readKits.
        fileDone();
    }
}

void DrumLibraryImporter::readKits (const std::atomic<bool>& stopRequested)
{
    const juce::File folder (folderPath);
    auto samples = ContentFiles::findAudioFiles (folder, true, &stopRequested);
    sortSamplesByPath (samples);
    // The total first counts samples only, and is raised by the number of kits once they are
    // planned.
    setFilesTotal (samples.size());

    DrumLibraryImport library (folder, PresetFolder (PresetManager::getPresetsFolder()));
    for (const auto& sample : samples)
    {
        if (stopRequested.load())
            return;
        // A kit preset must not name a file that plays nothing.
        if (SampleFileReader::opens (processor.formatManager, sample))
            library.addSample (sample, processor.classifyDrumSample (sample.getFullPathName()));
        else
            ++notAudio;
        // A file is counted as done whether or not it was audio, so progress reaches the sample
        // count.
        fileDone();
    }
    kits = library.buildKits (&stopRequested);
    setFilesTotal (samples.size() + (int) kits.size());
}

void DrumLibraryImporter::finish (bool whole)
{
    // Runs even for a cut import, so presets that were already written are recorded.
    processor.presetManager.rememberInfo (presets.getWritten());
    // A library that gives no kit, or an import cut short, leaves the user's sound as it is.
    if (! whole || kits.empty())
        return;

    processor.applySampleModeDefaults();
    ContentFiles::setPlainParameter (processor.parameters, "MODE", drumMode);
    if (playing != nullptr)
        play (*playing);
    // Flags the installed kit as unsaved when no preset holds it.
    if (! playingSaved)
        processor.presetManager.currentPresetName.markUnsaved();
}

void DrumLibraryImporter::play (const DrumLibraryImport::Kit& kit)
{
    // A kit an earlier import saved is loaded from its preset, which then names the sound; one that
    // cannot be read is installed as a new sound.
    if (kit.alreadySaved && processor.presetManager.loadPreset (kit.presetName))
        return;
    if (kit.alreadySaved)
        playingSaved = false;
    {
        const juce::ScopedLock lock (processor.zoneListLock);
        processor.zones = kit.zones;
    }
    processor.rebuildSampler();
    ContentFiles::setPlainParameter (processor.parameters, "MODE", drumMode);
    if (playingSaved)
        processor.presetManager.currentPresetName = kit.presetName;
}

juce::String DrumLibraryImporter::describeNotWritten() const
{
    if (failed == 0)
        return {};
    // Three failures give "3 kits could not be written: " followed by the first failure's message.
    return juce::String (failed) + (failed == 1 ? " kit" : " kits") + " could not be written: " + failure;
}

void AmbrelProcessor::importDrumLibrary (const juce::String& folderPath, int& presetsSaved, int& zonesSaved, int* notAudio,
                                         juce::String* notWritten, int* alreadyThere)
{
    DrumLibraryImporter import (*this, folderPath);
    import.runHere();
    presetsSaved = import.getPresetsSaved();
    zonesSaved = import.getZonesSaved();
    if (notAudio != nullptr)
        *notAudio = import.getNotAudio();
    if (notWritten != nullptr)
        *notWritten = import.describeNotWritten();
    if (alreadyThere != nullptr)
        *alreadyThere = import.getAlreadyThere();
}
