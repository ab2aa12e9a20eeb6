/*
 * Two imports from a folder on disk, each with a read step that gathers and a finish step that
 * applies. SampleFolderImport gives each audio file of the folder a one-key zone at its detected
 * root note and appends those zones to the live ones. SampleLibraryImport maps the audio files of
 * the folder and of every folder below it, one folder at a time, into velocity-layered zones and
 * writes a preset for each folder. It then makes the last folder that gave zones the live sound.
 */
#include "content/SampleFolderImport.h"
#include "content/SampleLibraryImport.h"

#include "engine/processor/AmbrelProcessor.h"

#include "content/ContentFiles.h"
#include "content/LibraryPresetName.h"
#include "content/RootNoteDetector.h"

#include <map>

namespace
{
    void sortByPathIgnoringCase (juce::Array<juce::File>& files)
    {
        // Sorting by path without regard to case makes the order independent of the order the file
        // system lists entries in.
        std::stable_sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
                          { return a.getFullPathName().compareIgnoreCase (b.getFullPathName()) < 0; });
    }

    SampleZone oneKeyZone (const juce::File& file, int note, int loVel, int hiVel)
    {
        SampleZone zone;
        zone.filePath = file.getFullPathName();
        zone.name = file.getFileNameWithoutExtension();
        zone.rootNote = zone.loKey = zone.hiKey = note;
        zone.loVel = loVel;
        zone.hiVel = hiVel;
        return zone;
    }

    // The chosen folder and every folder below it, without following links, chosen folder first.
    juce::Array<juce::File> folderTree (const juce::File& root, const std::atomic<bool>& stopRequested)
    {
        auto folders = ContentFiles::findFolders (root, true, &stopRequested);
        // The root path is a prefix of every other path, so it stays first after the sort.
        folders.insert (0, root);
        sortByPathIgnoringCase (folders);
        return folders;
    }
}

SampleFolderImport::SampleFolderImport (AmbrelProcessor& processorToUse, const juce::File& folderToRead)
    : processor (processorToUse), folder (folderToRead)
{
}

void SampleFolderImport::read (const std::atomic<bool>& stopRequested)
{
    if (! folder.isDirectory())
        return;

    auto files = ContentFiles::findAudioFiles (folder, false, &stopRequested);
    sortByPathIgnoringCase (files);
    setFilesTotal (files.size());
    for (const auto& file : files)
    {
        if (stopRequested.load())
            return;
        const auto note = RootNoteDetector::detectRootNote (processor.formatManager, file);
        // A file with no root note is counted as skipped; every other file gets the full velocity
        // range 1..127.
        if (note < 0)
            ++skipped;
        else
            newZones.push_back (oneKeyZone (file, note, 1, 127));
        fileDone();
    }
}

void SampleFolderImport::finish (bool whole)
{
    // A read that did not finish adds nothing and reports no skips.
    if (! whole)
    {
        newZones.clear();
        skipped = 0;
    }
    // A folder that gives nothing leaves the sound as it was.
    if (newZones.empty())
        return;

    {
        // The lock is held across both the insert and the rebuild, so other holders of
        // zoneListLock never see a list that is only partly extended.
        const juce::ScopedLock lock (processor.zoneListLock);
        processor.zones.insert (processor.zones.end(), newZones.begin(), newZones.end());
        processor.rebuildSampler();
    }
    processor.presetManager.currentPresetName.markUnsaved();
}

void AmbrelProcessor::importSampleFolder (const juce::File& folder, int& added, int& skipped)
{
    SampleFolderImport import (*this, folder);
    import.runHere();
    added = import.getAdded();
    skipped = import.getSkipped();
}

std::vector<SampleZone> AmbrelProcessor::buildAutoMappedZones (const juce::Array<juce::File>& files, int& mapped,
                                                               const std::atomic<bool>* stopRequested)
{
    // std::map orders the groups, so zones come out in rising note order.
    std::map<int, juce::Array<juce::File>> filesByNote;
    for (const auto& file : files)
    {
        if (stopRequested != nullptr && stopRequested->load())
            return {};
        const auto note = RootNoteDetector::detectRootNote (formatManager, file);
        if (note < 0)
            continue;
        filesByNote[note].add (file);
        ++mapped;
    }

    std::vector<SampleZone> mappedZones;
    for (auto& [note, group] : filesByNote)
    {
        // Within one note, files sorted by name fill the velocity layers from soft to loud.
        std::stable_sort (group.begin(), group.end(), [] (const juce::File& a, const juce::File& b)
                          { return a.getFileName() < b.getFileName(); });
        const auto count = group.size();
        for (int i = 0; i < count; ++i)
        {
            // Velocity layers split 1..127 evenly: two files at 1..63 and 64..127.
            const auto loVel = i == 0 ? 1 : 1 + i * 127 / count;
            // With three files: i=0 gives 1..42, i=1 gives 1+127/3=43 up to 254/3=84, and i=2
            // gives 1+254/3=85 up to 127.
            const auto hiVel = i == count - 1 ? 127 : (i + 1) * 127 / count;
            mappedZones.push_back (oneKeyZone (group[i], note, loVel, hiVel));
        }
    }
    return mappedZones;
}

SampleLibraryImport::SampleLibraryImport (AmbrelProcessor& processorToUse, const juce::File& folderToRead)
    : processor (processorToUse), folder (folderToRead), presets (processorToUse, EngineMode::Sampler)
{
}

void SampleLibraryImport::read (const std::atomic<bool>& stopRequested)
{
    if (! folder.isDirectory())
        return;

    const auto folders = folderTree (folder, stopRequested);
    setFilesTotal (folders.size());
    const PresetFolder presetFolder (PresetManager::getPresetsFolder());
    // Names taken earlier in this run, so two folders with the same name get different preset
    // names.
    juce::StringArray usedNames;
    for (const auto& instrumentFolder : folders)
    {
        if (stopRequested.load())
            return;
        readInstrument (instrumentFolder, usedNames, presetFolder, stopRequested);
        fileDone();
    }
}

void SampleLibraryImport::readInstrument (const juce::File& instrumentFolder, juce::StringArray& usedNames,
                                          const PresetFolder& presetFolder, const std::atomic<bool>& stopRequested)
{
    const auto files = ContentFiles::findAudioFiles (instrumentFolder, false, &stopRequested);
    if (files.isEmpty())
        return;

    int mapped = 0;
    auto instrumentZones = processor.buildAutoMappedZones (files, mapped, &stopRequested);
    if (instrumentZones.empty())
        return;

    // Each folder that gives zones replaces playing, so after the walk it holds the last such
    // folder. playingPreset is cleared first, so if this folder's preset is not written the sound
    // is later marked unsaved.
    playing = std::move (instrumentZones);
    playingPreset.clear();
    const auto name = LibraryPresetName::unused (LibraryPresetName::forFolder (instrumentFolder), usedNames, presetFolder);
    if (name.isEmpty())
        return;
    usedNames.add (name);
    if (presets.write (name, playing).wasOk())
    {
        playingPreset = name;
        // Only the files of presets that were written count as mapped.
        samplesMapped += mapped;
    }
}

void SampleLibraryImport::finish (bool whole)
{
    // Presets already written stay on disk, so their info is handed over even when the import
    // stops early.
    processor.presetManager.rememberInfo (presets.getWritten());
    // Only a library that gives an instrument changes the user's sound.
    if (! whole || playing.empty())
        return;

    // The defaults go in before the new zones and MODE, so those two are not overwritten by them.
    processor.applySampleModeDefaults();
    {
        const juce::ScopedLock lock (processor.zoneListLock);
        processor.zones = std::move (playing);
        processor.rebuildSampler();
    }
    ContentFiles::setPlainParameter (processor.parameters, "MODE", (float) EngineMode::Sampler);
    if (playingPreset.isNotEmpty())
        processor.presetManager.currentPresetName = playingPreset;
    else
        processor.presetManager.currentPresetName.markUnsaved();
}

void AmbrelProcessor::importSampleLibrary (const juce::File& folder, int& presetsSaved, int& samplesMapped)
{
    SampleLibraryImport import (*this, folder);
    import.runHere();
    presetsSaved = import.getPresetsSaved();
    samplesMapped = import.getSamplesMapped();
}
