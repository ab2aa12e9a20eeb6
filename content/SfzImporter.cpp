/*
 * Reads an SFZ file, checks and maps its samples to zones, and puts them into the sampler.
 * readInstrument turns the file into parsed regions or an error text, samplesOf builds a path
 * resolver rooted at the instrument's folder, and SfzImport::parse joins them through
 * SfzZoneMapper. SfzInstrumentLoad runs parse on the reading side, keeping its results to itself
 * until finish publishes them to the processor. playSfzZones swaps in the zones under zoneListLock
 * and then switches the processor to Sampler mode.
 */
#include "engine/processor/AmbrelProcessor.h"

#include "content/ContentFiles.h"
#include "content/PackFolder.h"
#include "content/SamplePathResolver.h"
#include "content/SfzImport.h"
#include "content/SfzInstrumentLoad.h"
#include "content/SfzParser.h"
#include "content/SfzPreprocessor.h"
#include "content/SfzZoneMapper.h"
#include "platform/FileKind.h"

namespace
{
    // Real instruments stay far below this; the text may still grow by its definitions afterwards.
    constexpr juce::int64 maxSfzFileBytes = 4 << 20;

    namespace SfzErrors
    {
        constexpr const char* fileNotFound = "File not found";
        constexpr const char* tooLarge = "File too large to read";
        constexpr const char* emptyFile = "Empty file";
        constexpr const char* noRegionWithSample = "No <region> with a sample found";
        constexpr const char* samplesNotFound = "Sample files not found next to the .sfz";
        constexpr const char* samplesNotAudio = "Sample files could not be read as audio";
        constexpr const char* noPlayableRegions = "No playable regions";
    }
}

namespace
{
    // The file's instrument, or why it has none.
    std::optional<SfzInstrument> readInstrument (const juce::File& sfzFile, juce::String& sfzError)
    {
        // Directories, missing paths and other non-regular entries are all reported as not found.
        if (! Platform::isRegularFile (sfzFile))
        {
            sfzError = SfzErrors::fileNotFound;
            return std::nullopt;
        }

        juce::String text;
        if (! ContentFiles::readTextFile (sfzFile, maxSfzFileBytes, text))
        {
            // The read failing is reported as too large only when the size on disk is over the 4
            // MiB limit; any other failure counts as not found.
            sfzError = sfzFile.getSize() > maxSfzFileBytes ? SfzErrors::tooLarge : SfzErrors::fileNotFound;
            return std::nullopt;
        }
        if (text.isEmpty())
        {
            sfzError = SfzErrors::emptyFile;
            return std::nullopt;
        }

        const auto preprocessed = SfzPreprocessor::process (text.toStdString());
        // Only the preprocessed copy is needed from here on, so the raw text is dropped before
        // parsing.
        text.clear();
        // A preprocessor that returns nothing, or a parser over its region or opcode limits, is
        // reported as too large.
        auto parsed = preprocessed ? SfzParser::parse (*preprocessed) : std::nullopt;
        if (! parsed)
        {
            sfzError = SfzErrors::tooLarge;
            return std::nullopt;
        }
        if (parsed->regions.empty())
        {
            sfzError = SfzErrors::noRegionWithSample;
            return std::nullopt;
        }
        return parsed;
    }

    SamplePathResolver samplesOf (const juce::File& sfzFile)
    {
        const auto instrument = PackFolder::throughInstrumentsLink (sfzFile);
        // The resolver is confined to the pack folder when PackFolder::packFolderOf finds one for
        // the instrument, and left unconfined otherwise.
        return SamplePathResolver (instrument.getParentDirectory(), PackFolder::packFolderOf (instrument));
    }
}

bool SfzImport::parse (const juce::File& sfzFile, std::vector<SampleZone>& zonesOut, juce::String& sfzError,
                       SfzSampleReport& sfzSamples, SampleOpenCheck& audio)
{
    // Both outputs are reset first, so a failure never leaves an error or report from an earlier
    // instrument.
    sfzError.clear();
    sfzSamples = {};
    const auto parsed = readInstrument (sfzFile, sfzError);
    if (! parsed)
        return false;

    auto mapped = SfzZoneMapper::map (*parsed, samplesOf (sfzFile), audio);
    zonesOut = std::move (mapped.zones);
    sfzSamples = std::move (mapped.samples);
    if (zonesOut.empty())
    {
        // Unreadable samples outrank missing ones. For example, 3 missing files and 1 unreadable
        // file give samplesNotAudio; with no zones and no bad files the text is noPlayableRegions.
        sfzError = sfzSamples.unreadableFiles > 0 ? SfzErrors::samplesNotAudio
                 : sfzSamples.missingFiles > 0    ? SfzErrors::samplesNotFound
                                                  : SfzErrors::noPlayableRegions;
        return false;
    }

    // Runs only on a non-empty zone list, right before success is returned.
    SfzZoneMapper::widenOuterRanges (zonesOut);
    return true;
}

std::optional<juce::File> SfzImport::firstSample (const juce::File& sfzFile)
{
    juce::String error;
    const auto parsed = readInstrument (sfzFile, error);
    if (! parsed)
        return std::nullopt;

    // No SampleOpenCheck is passed, so the first sample is found without opening any audio.
    return SfzZoneMapper::firstSample (*parsed, samplesOf (sfzFile));
}

SfzInstrumentLoad::SfzInstrumentLoad (AmbrelProcessor& processorToUse, const juce::File& sfzFileToRead)
    : processor (processorToUse), sfzFile (sfzFileToRead)
{
}

void SfzInstrumentLoad::read (const std::atomic<bool>& stopRequested)
{
    // The check is given the stop flag, so a stop request can reach the sample checks.
    SampleOpenCheck audio (processor.formatManager, &stopRequested);
    parsed = SfzImport::parse (sfzFile, zones, error, samples, audio);
}

void SfzInstrumentLoad::finish (bool whole)
{
    // A cut-short load publishes nothing: sfzError, sfzSamples and the sound all stay as they
    // were.
    if (! whole)
        return;
    processor.sfzError = error;
    processor.sfzSamples = samples;
    // A failed parse still publishes its error and report, but regions stays -1 and the zone list
    // is untouched.
    if (parsed)
        regions = processor.playSfzZones (std::move (zones));
}

bool AmbrelProcessor::parseSfz (const juce::File& sfzFile, std::vector<SampleZone>& zonesOut)
{
    // A check made per call, with no stop flag, so samples shared between calls are opened again.
    SampleOpenCheck audio (formatManager);
    return SfzImport::parse (sfzFile, zonesOut, sfzError, sfzSamples, audio);
}

int AmbrelProcessor::loadSfzIntoSampler (const juce::File& sfzFile)
{
    SfzInstrumentLoad load (*this, sfzFile);
    // Goes through the same load object as the imports, so error, report and region count are set
    // the same way.
    load.runHere();
    return load.getRegions();
}

int AmbrelProcessor::playSfzZones (std::vector<SampleZone> parsed)
{
    int count = 0;
    {
        // Zones are replaced and the sampler rebuilt under the lock, and the count is read before
        // the lock is released.
        const juce::ScopedLock lock (zoneListLock);
        zones = std::move (parsed);
        rebuildSampler();
        count = (int) zones.size();
    }
    // Mode switch and the unsaved mark come after the lock is released, once the new zones are in
    // place.
    currentEngine.store (EngineMode::Sampler);
    ContentFiles::setPlainParameter (parameters, "MODE", (float) EngineMode::Sampler);
    presetManager.currentPresetName.markUnsaved();
    return count;
}
