/*
 * Runs one-time jobs on the presets folder behind marker files, and supplies the factory set's
 * generator options and the gate-off rewrite. runOnce checks the marker, takes the folder lock,
 * checks again, and writes the marker only after the job reports success.
 */
#include "presets/PresetMigrations.h"
#include "platform/WholeFileWrite.h"
#include "presets/PresetFolderLock.h"

namespace
{
    constexpr int factoryCount = 200;
    constexpr int factorySeed = 96471831;

    bool hasMarker (const juce::File& presetsFolder, const char* marker)
    {
        return presetsFolder.getChildFile (marker).existsAsFile();
    }
}

void PresetMigrations::runOnce (const juce::File& presetsFolder, const char* marker, const char* markerText,
                                juce::uint32 lockDeadline, const std::function<bool()>& job)
{
    if (hasMarker (presetsFolder, marker))
        return;

    const PresetFolderLock lock (presetsFolder, lockDeadline);
    // The second check catches another process that finished the job while this one waited for the
    // lock.
    if (! lock.allowsJob() || hasMarker (presetsFolder, marker))
        return;

    const auto markerFile = presetsFolder.getChildFile (marker);
    if (! job())
    {
        juce::Logger::writeToLog ("Presets folder job " + juce::String (marker) + " left unfinished; it runs again at the next start");
        return;
    }
    // When the marker cannot be written, the job simply runs again at the next start.
    if (const auto written = Platform::writeWholeFile (markerFile, juce::String (markerText)); written.failed())
        juce::Logger::writeToLog ("Could not write " + markerFile.getFullPathName() + ": " + written.getErrorMessage());
}

void PresetMigrations::deleteOldFactoryMarkers (const juce::File& presetsFolder)
{
    // Each earlier marker, from .factory_v1 up to lastOldFactoryVersion, is deleted when present;
    // missing ones are skipped.
    for (int version = 1; version <= lastOldFactoryVersion; ++version)
    {
        const auto old = presetsFolder.getChildFile (".factory_v" + juce::String (version));
        if (old.existsAsFile())
            old.deleteFile();
    }
}

GeneratorOptions PresetMigrations::factoryOptions()
{
    GeneratorOptions options;
    options.count = factoryCount;
    options.seed = factorySeed;
    options.brightness = options.detune = options.space = options.movement = options.character = options.width
        = options.punch = 0.5f;
    // A replacing run, so installing the set replaces the earlier generated presets of its kind.
    options.addToExisting = false;
    options.type = "All";
    options.genre = "Rock";
    options.vibeWords = {};
    return options;
}

bool PresetMigrations::switchGateOff (juce::XmlElement& presetRoot)
{
    auto changed = false;
    for (auto* param : presetRoot.getChildWithTagNameIterator ("PARAM"))
    {
        // A gate already at 0 counts as no change, so the caller can tell that the preset needs no
        // rewrite.
        if (param->getStringAttribute ("id") == "GATE_ON" && param->getDoubleAttribute ("value") != 0.0)
        {
            param->setAttribute ("value", 0.0);
            changed = true;
        }
    }
    return changed;
}
