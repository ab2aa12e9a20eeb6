#include "content/SampleFolderImport.h"

#include "engine/processor/AmbrelProcessor.h"

#include "content/ContentFiles.h"
#include "content/LibraryPresetName.h"
#include "content/RootNoteDetector.h"

#include <map>

namespace
{
    void sortByPathIgnoringCase (juce::Array<juce::File>& files)
    {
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
    juce::Array<juce::File> folderTree (const juce::File& root)
    {
        auto folders = ContentFiles::findFolders (root, true);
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

    auto files = ContentFiles::findAudioFiles (folder, false);
    sortByPathIgnoringCase (files);
    setFilesTotal (files.size());
    for (const auto& file : files)
    {
        if (stopRequested.load())
            return;
        const auto note = RootNoteDetector::detectRootNote (processor.formatManager, file);
        if (note < 0)
            ++skipped;
        else
            newZones.push_back (oneKeyZone (file, note, 1, 127));
        fileDone();
    }
}

void SampleFolderImport::finish (bool whole)
{
    if (! whole)
    {
        newZones.clear();
        skipped = 0;
    }
    // A folder that gives nothing leaves the sound as it was.
    if (newZones.empty())
        return;

    {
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

std::vector<SampleZone> AmbrelProcessor::buildAutoMappedZones (const juce::Array<juce::File>& files, int& mapped)
{
    std::map<int, juce::Array<juce::File>> filesByNote;
    for (const auto& file : files)
    {
        const auto note = RootNoteDetector::detectRootNote (formatManager, file);
        if (note < 0)
            continue;
        filesByNote[note].add (file);
        ++mapped;
    }

    std::vector<SampleZone> mappedZones;
    for (auto& [note, group] : filesByNote)
    {
        std::stable_sort (group.begin(), group.end(), [] (const juce::File& a, const juce::File& b)
                          { return a.getFileName() < b.getFileName(); });
        const auto count = group.size();
        for (int i = 0; i < count; ++i)
        {
            // Velocity layers split 1..127 evenly: two files at 1..63 and 64..127.
            const auto loVel = i == 0 ? 1 : 1 + i * 127 / count;
            const auto hiVel = i == count - 1 ? 127 : (i + 1) * 127 / count;
            mappedZones.push_back (oneKeyZone (group[i], note, loVel, hiVel));
        }
    }
    return mappedZones;
}

void AmbrelProcessor::importSampleLibrary (const juce::File& folder, int& presetsSaved, int& samplesMapped)
{
    presetsSaved = samplesMapped = 0;
    if (! folder.isDirectory())
        return;

    const auto folders = folderTree (folder);
    bool defaultsApplied = false;
    const PresetFolder presets (PresetManager::getPresetsFolder());
    juce::StringArray usedNames;
    bool playingSaved = true;
    for (const auto& instrumentFolder : folders)
    {
        const auto files = ContentFiles::findAudioFiles (instrumentFolder, false);
        if (files.isEmpty())
            continue;

        int mapped = 0;
        auto instrumentZones = buildAutoMappedZones (files, mapped);
        if (instrumentZones.empty())
            continue;

        // Only a library that gives an instrument changes the user's sound.
        if (! std::exchange (defaultsApplied, true))
            applySampleModeDefaults();
        {
            const juce::ScopedLock lock (zoneListLock);
            zones = std::move (instrumentZones);
            rebuildSampler();
        }
        ContentFiles::setPlainParameter (parameters, "MODE", (float) EngineMode::Sampler);

        const auto name = LibraryPresetName::unused (LibraryPresetName::forFolder (instrumentFolder), usedNames, presets);
        playingSaved = false;
        if (name.isEmpty())
            continue;
        usedNames.add (name);
        playingSaved = presetManager.savePreset (name).wasOk();
        if (playingSaved)
        {
            ++presetsSaved;
            samplesMapped += mapped;
        }
    }
    // The last instrument stays playing: a preset that holds it names it, else it is a new sound.
    if (! playingSaved)
        presetManager.currentPresetName.markUnsaved();
}
