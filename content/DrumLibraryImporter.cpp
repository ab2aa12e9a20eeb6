#include "content/DrumLibraryImporter.h"

#include "content/ContentFiles.h"
#include "content/DrumZone.h"
#include "content/SampleModeDefaults.h"
#include "engine/processor/AmbrelProcessor.h"
#include "engine/processor/DetachedParameterTree.h"
#include "engine/processor/HarmonicsXml.h"
#include "engine/processor/ZoneXml.h"
#include "engine/sampler/SampleFileReader.h"
#include "presets/PresetFile.h"

namespace
{
    constexpr auto drumMode = (float) EngineMode::Drum;
}

DrumLibraryImporter::DrumLibraryImporter (AmbrelProcessor& processorToUse, const juce::String& folderPathToRead)
    : processor (processorToUse), folderPath (folderPathToRead), harmonics (processorToUse.getHarmonics())
{
    DetachedParameterTree tree;
    tree.copyFrom (processor.parameters);
    SampleModeDefaults::apply (tree.getParameters());
    ContentFiles::setPlainParameter (tree.getParameters(), "MODE", drumMode);
    kitParameters = tree.getParameters().copyState();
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
        playing = &kit;
        playingSaved = true;
        if (kit.alreadySaved)
        {
            ++alreadyThere;
            continue;
        }
        if (const auto result = writeKit (kit); result.failed())
        {
            playingSaved = false;
            if (failed++ == 0)
                failure = result.getErrorMessage();
            continue;
        }
        written.add (kit.presetName);
        zonesSaved += (int) kit.zones.size();
        fileDone();
    }
}

void DrumLibraryImporter::readKits (const std::atomic<bool>& stopRequested)
{
    const juce::File folder (folderPath);
    auto samples = ContentFiles::findAudioFiles (folder, true);
    sortSamplesByPath (samples);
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
        fileDone();
    }
    kits = library.buildKits();
    setFilesTotal (samples.size() + (int) kits.size());
}

juce::Result DrumLibraryImporter::writeKit (const DrumLibraryImport::Kit& kit) const
{
    const auto root = PresetManager::savedPresetXml (kitParameters, [&] (juce::XmlElement& xml) {
        ZoneXml::writeZones (xml, kit.zones);
        HarmonicsXml::writeHarmonics (xml, harmonics);
    });
    const auto file = PresetFolder (PresetManager::getPresetsFolder()).fileFor (kit.presetName);
    if (root == nullptr || ! file)
        return juce::Result::fail ("the state could not be read");
    return PresetFile::write (*root, *file);
}

void DrumLibraryImporter::finish (bool whole)
{
    processor.presetManager.forgetCachedInfo (written);
    // A library that gives no kit, or an import cut short, leaves the user's sound as it is.
    if (! whole || kits.empty())
        return;

    processor.applySampleModeDefaults();
    ContentFiles::setPlainParameter (processor.parameters, "MODE", drumMode);
    if (playing != nullptr)
        play (*playing);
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
